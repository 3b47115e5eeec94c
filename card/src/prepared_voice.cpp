#include "prepared_voice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "resample.h"

namespace card {
namespace {

// Context on each side of a converted piece: more than the converter's
// filter reaches.
constexpr std::uint32_t kContextFrames = 1024;
// The most silence fed between two pieces of one stream, in input frames,
// and in the output frames it makes.
constexpr std::size_t kMaxGapFrames = 4096;
constexpr double kMaxGapOutputFrames = 65536;

std::uint32_t device_frames(std::uint32_t frames, double rate_hz, int device_rate_hz) {
    // In doubles: frames times the device's rate overflows 32 bits for a
    // voice of 90,000 frames at 48 kHz.
    return static_cast<std::uint32_t>(
        std::llround(static_cast<double>(frames) * device_rate_hz / rate_hz));
}

// Writes frames [begin, end) of a sound piece as floats at the chain's
// channel count; returns the end of what it wrote.
float* put_frames(const VoiceChain& chain, const Piece& piece, std::uint32_t begin,
                  std::uint32_t end, float* out) {
    constexpr float kScale = 1.0f / 32768.0f;
    const std::int16_t* from = chain.samples.data() + piece.first_sample;
    if (piece.channels == chain.channels) {
        for (std::size_t i = std::size_t{begin} * piece.channels;
             i < std::size_t{end} * piece.channels; ++i)
            *out++ = from[i] * kScale;
    } else {
        // A mono piece in a stereo chain sounds on both sides.
        for (std::uint32_t frame = begin; frame < end; ++frame) {
            *out++ = from[frame] * kScale;
            *out++ = from[frame] * kScale;
        }
    }
    return out;
}

// The pieces that usually play just before and just after piece i.  In a
// loop that repeats, the body's first piece follows its last.
const Piece* before(const std::vector<Piece>& pieces, std::size_t i) {
    if (i == 0) return nullptr;
    const Piece& previous = pieces[i - 1];
    if (previous.kind == Piece::Kind::kRepeatStart) return &pieces[previous.partner - 1];
    if (previous.kind == Piece::Kind::kRepeatEnd) return &pieces[i - 2];
    return &previous;
}

const Piece* after(const std::vector<Piece>& pieces, std::size_t i) {
    if (i + 1 >= pieces.size()) return nullptr;
    const Piece& next = pieces[i + 1];
    if (next.kind == Piece::Kind::kRepeatEnd) return &pieces[next.partner + 1];
    if (next.kind == Piece::Kind::kRepeatStart) return &pieces[i + 2];
    return &next;
}

bool joins(const Piece* neighbour, const Piece& piece) {
    return neighbour && neighbour->kind == Piece::Kind::kSound &&
           neighbour->rate_hz == piece.rate_hz;
}

// The converter's filter rings past full scale at sharp edges (a square
// wave of 0 and 255 overshoots by a quarter); a device takes [-1, 1].
// Written as min and max so the loops below stay vectorised.
float full_scale(float sample) {
    return std::min(std::max(sample, -1.0f), 1.0f);
}

// Places frames at the chain's channel count into the voice at the
// device's, clamped to full scale: a mono voice sounds on every side, a
// stereo voice on a mono device is mixed.
void place_frames(const float* from, std::size_t frames, std::size_t from_channels, float* to,
                  std::size_t to_channels) {
    if (from_channels == to_channels) {
        std::transform(from, from + frames * from_channels, to, full_scale);
    } else if (from_channels == 1 && to_channels == 2) {
        for (std::size_t i = 0; i < frames; ++i) to[2 * i] = to[2 * i + 1] = full_scale(from[i]);
    } else if (from_channels == 1) {
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < to_channels; ++c)
                to[i * to_channels + c] = full_scale(from[i]);
    } else {
        for (std::size_t i = 0; i < frames; ++i)
            to[i] = full_scale(0.5f * (from[2 * i] + from[2 * i + 1]));
    }
}

// Copies a piece at the device's rate as it is.
void copy_piece(const VoiceChain& chain, const Piece& piece, const Piece& converted,
                PreparedVoice& voice) {
    std::vector<float> frames(std::size_t{piece.frames} * static_cast<std::size_t>(chain.channels));
    put_frames(chain, piece, 0, piece.frames, frames.data());
    place_frames(frames.data(), piece.frames, static_cast<std::size_t>(chain.channels),
                 voice.samples.data() + converted.first_sample, static_cast<std::size_t>(voice.channels));
}

// Converts the pieces of one rate, in chain order, as one stream: each
// with its context, and silence enough between them that none feels
// another.  Where the filter reaches so far that the silence would cost
// more than the sound (decimating by more than about 40, or interpolating
// by more than about 680), each piece is a stream of its own instead: the
// converter is cleared between them, which costs as much of its tail as
// the piece needs, but not the filter's design.
void convert_pieces(const VoiceChain& chain, double rate_hz,
                    const std::vector<std::size_t>& indices, PreparedVoice& voice) {
    const std::size_t channels = static_cast<std::size_t>(chain.channels);
    const int device_rate_hz = voice.rate_hz;
    Resampler resampler(rate_hz, device_rate_hz, chain.channels);
    const double ratio = device_rate_hz / rate_hz;
    const bool apart = resampler.reach_frames() > kMaxGapFrames ||
                       static_cast<double>(resampler.reach_frames()) * ratio > kMaxGapOutputFrames;
    const std::size_t gap_frames = apart ? 0 : resampler.reach_frames();
    std::vector<float> source, out;
    std::uint64_t fed_frames = 0;
    // Puts the converted piece in place; first_input is its first frame in
    // the stream that `out` holds.
    auto first_output = [&](std::uint64_t first_input) {
        return static_cast<std::size_t>(
            std::llround(static_cast<double>(first_input) * device_rate_hz / rate_hz));
    };
    auto place = [&](std::size_t i, std::uint64_t first_input) {
        const Piece& converted = voice.pieces[i];
        std::size_t from = first_output(first_input) * channels;
        const std::size_t made = from < out.size() ? (out.size() - from) / channels : 0;
        place_frames(out.data() + std::min(from, out.size()), std::min<std::size_t>(converted.frames, made),
                     channels, voice.samples.data() + converted.first_sample,
                     static_cast<std::size_t>(voice.channels));
    };
    std::vector<std::pair<std::size_t, std::uint64_t>> starts;  // piece, first input frame
    for (std::size_t i : indices) {
        const Piece& piece = chain.pieces[i];
        const Piece* left = before(chain.pieces, i);
        const Piece* right = after(chain.pieces, i);
        std::uint32_t left_frames = joins(left, piece) ? std::min(kContextFrames, left->frames) : 0;
        std::uint32_t right_frames =
            joins(right, piece) ? std::min(kContextFrames, right->frames) : 0;
        source.assign(
            (left_frames + std::size_t{piece.frames} + right_frames + gap_frames) * channels, 0.0f);
        float* at = source.data();
        if (left_frames)
            at = put_frames(chain, *left, left->frames - left_frames, left->frames, at);
        at = put_frames(chain, piece, 0, piece.frames, at);
        if (right_frames) put_frames(chain, *right, 0, right_frames, at);
        if (apart) {
            out.clear();
            resampler.feed(source, out);
            resampler.finish(out, first_output(left_frames) + voice.pieces[i].frames);
            place(i, left_frames);
            resampler.restart();
            continue;
        }
        starts.emplace_back(i, fed_frames + left_frames);
        resampler.feed(source, out);
        fed_frames += source.size() / channels;
    }
    if (apart) return;
    resampler.finish(out);
    for (auto [i, first_input] : starts) place(i, first_input);
}

}  // namespace

PreparedVoice prepare_voice(const VoiceChain& chain, int device_rate_hz, int device_channels) {
    PreparedVoice voice;
    voice.channels = device_channels;
    voice.rate_hz = device_rate_hz;
    voice.pieces = chain.pieces;
    std::size_t samples = 0;
    std::vector<std::size_t> to_convert;
    for (std::size_t i = 0; i < voice.pieces.size(); ++i) {
        Piece& converted = voice.pieces[i];
        if (converted.kind != Piece::Kind::kSound && converted.kind != Piece::Kind::kSilence)
            continue;
        converted.frames = device_frames(converted.frames, converted.rate_hz, device_rate_hz);
        if (converted.kind == Piece::Kind::kSound) {
            converted.first_sample = samples;
            samples += std::size_t{converted.frames} * voice.channels;
            // Sound too short for a device frame needs no converter (at
            // 4 GHz a whole segment makes a frame or two).
            if (converted.rate_hz != device_rate_hz && converted.frames > 0) to_convert.push_back(i);
        }
        converted.rate_hz = device_rate_hz;
    }
    voice.samples.resize(samples);

    for (std::size_t i = 0; i < chain.pieces.size(); ++i)
        if (chain.pieces[i].kind == Piece::Kind::kSound &&
            chain.pieces[i].rate_hz == device_rate_hz)
            copy_piece(chain, chain.pieces[i], voice.pieces[i], voice);

    const bool alone = to_convert.size() == 1 &&
                       !joins(before(chain.pieces, to_convert[0]), chain.pieces[to_convert[0]]) &&
                       !joins(after(chain.pieces, to_convert[0]), chain.pieces[to_convert[0]]);
    if (alone && to_convert[0] + 1 == chain.pieces.size()) {
        // The common case, one piece converted as the voice's last: as one
        // signal, without the context and the streaming the general case
        // needs (several times faster).
        const Piece& piece = chain.pieces[to_convert[0]];
        const Piece& converted = voice.pieces[to_convert[0]];
        const std::size_t channels = static_cast<std::size_t>(chain.channels);
        std::vector<float> source(std::size_t{piece.frames} * channels);
        put_frames(chain, piece, 0, piece.frames, source.data());
        std::vector<float> out(resampled_capacity(piece.frames, piece.rate_hz, device_rate_hz) * channels);
        const std::size_t made = resample(source, chain.channels, piece.rate_hz, device_rate_hz, out.data());
        place_frames(out.data(), std::min<std::size_t>(made, converted.frames), channels,
                     voice.samples.data() + converted.first_sample, static_cast<std::size_t>(voice.channels));
    } else {
        std::map<double, std::vector<std::size_t>> by_rate;
        for (std::size_t i : to_convert) by_rate[chain.pieces[i].rate_hz].push_back(i);
        for (const auto& [rate_hz, indices] : by_rate) convert_pieces(chain, rate_hz, indices, voice);
    }
    return voice;
}

bool VoiceCursor::settle() {
    const std::vector<Piece>& pieces = voice_->pieces;
    while (piece_ < pieces.size()) {
        const Piece& piece = pieces[piece_];
        switch (piece.kind) {
            case Piece::Kind::kRepeatStart:
                repeats_left_ = piece.repeats;
                pass_had_frames_ = false;
                ++piece_;
                frame_ = 0;
                break;
            case Piece::Kind::kRepeatEnd:
                // A body that held frames at its own rate may round to none
                // at the device's: a pass that played nothing ends the loop,
                // or this would spin for ever in the audio callback.
                if (repeats_left_ > 0 && pass_had_frames_) {
                    if (repeats_left_ != kRepeatForever) --repeats_left_;
                    piece_ = piece.partner + 1;
                } else {
                    ++piece_;
                }
                pass_had_frames_ = false;
                frame_ = 0;
                break;
            case Piece::Kind::kSound:
            case Piece::Kind::kSilence:
                if (frame_ < piece.frames) {
                    pass_had_frames_ = true;
                    return true;
                }
                ++piece_;
                frame_ = 0;
                break;
        }
    }
    return false;
}

bool VoiceCursor::at_end() {
    return !settle();
}

std::size_t VoiceCursor::read(float* out, std::size_t max_frames) {
    const std::size_t channels = static_cast<std::size_t>(voice_->channels);
    std::size_t done = 0;
    while (done < max_frames && settle()) {
        const Piece& piece = voice_->pieces[piece_];
        std::size_t count = std::min<std::size_t>(max_frames - done, piece.frames - frame_);
        float* to = out + done * channels;
        if (piece.kind == Piece::Kind::kSilence) {
            std::fill(to, to + count * channels, 0.0f);
        } else {
            const float* from =
                voice_->samples.data() + piece.first_sample + std::size_t{frame_} * channels;
            std::copy(from, from + count * channels, to);
        }
        frame_ += static_cast<std::uint32_t>(count);
        done += count;
    }
    return done;
}

}  // namespace card
