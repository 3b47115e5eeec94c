#include "prepared_voice.h"

#include <algorithm>
#include <cmath>

#include "resample.h"

namespace card {
namespace {

// Context on each side of a converted piece: more than the converter's
// filter reaches.
constexpr std::uint32_t kContextFrames = 1024;

std::uint32_t device_frames(std::uint32_t frames, std::uint32_t rate_hz, int device_rate_hz) {
    return static_cast<std::uint32_t>(
        std::llround(static_cast<double>(frames) * device_rate_hz / rate_hz));
}

// Appends frames [begin, end) of a sound piece as floats at the chain's
// channel count.
void append_frames(const VoiceChain& chain, const Piece& piece, std::uint32_t begin,
                   std::uint32_t end, std::vector<float>& out) {
    constexpr float kScale = 1.0f / 32768.0f;
    const std::int16_t* from = chain.samples.data() + piece.first_sample;
    for (std::uint32_t frame = begin; frame < end; ++frame) {
        if (piece.channels == chain.channels) {
            for (int c = 0; c < chain.channels; ++c)
                out.push_back(from[frame * piece.channels + c] * kScale);
        } else {
            // A mono piece in a stereo chain sounds on both sides.
            out.push_back(from[frame] * kScale);
            out.push_back(from[frame] * kScale);
        }
    }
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

void convert_piece(const VoiceChain& chain, std::size_t i, int device_rate_hz, PreparedVoice& voice,
                   Piece& converted) {
    const Piece& piece = chain.pieces[i];
    converted.first_sample = voice.samples.size();
    if (piece.rate_hz == static_cast<std::uint32_t>(device_rate_hz)) {
        append_frames(chain, piece, 0, piece.frames, voice.samples);
        return;
    }
    std::vector<float> source;
    std::uint32_t left_frames = 0;
    if (const Piece* left = before(chain.pieces, i); joins(left, piece)) {
        left_frames = std::min(kContextFrames, left->frames);
        append_frames(chain, *left, left->frames - left_frames, left->frames, source);
    }
    append_frames(chain, piece, 0, piece.frames, source);
    if (const Piece* right = after(chain.pieces, i); joins(right, piece))
        append_frames(chain, *right, 0, std::min(kContextFrames, right->frames), source);

    std::vector<float> out = resample(source, chain.channels, piece.rate_hz, device_rate_hz);
    std::size_t start =
        device_frames(left_frames, piece.rate_hz, device_rate_hz) * std::size_t(chain.channels);
    std::size_t count = std::size_t{converted.frames} * chain.channels;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t at = start + k;
        voice.samples.push_back(at < out.size() ? out[at] : 0.0f);
    }
}

}  // namespace

PreparedVoice prepare_voice(const VoiceChain& chain, int device_rate_hz) {
    PreparedVoice voice;
    voice.channels = chain.channels;
    voice.rate_hz = device_rate_hz;
    voice.pieces.reserve(chain.pieces.size());
    for (std::size_t i = 0; i < chain.pieces.size(); ++i) {
        Piece converted = chain.pieces[i];
        if (converted.kind == Piece::Kind::kSound || converted.kind == Piece::Kind::kSilence) {
            converted.frames = device_frames(converted.frames, converted.rate_hz, device_rate_hz);
            converted.rate_hz = static_cast<std::uint32_t>(device_rate_hz);
        }
        if (converted.kind == Piece::Kind::kSound)
            convert_piece(chain, i, device_rate_hz, voice, converted);
        voice.pieces.push_back(converted);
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
                ++piece_;
                frame_ = 0;
                break;
            case Piece::Kind::kRepeatEnd:
                // Every loop holds frames (the walker sees to it), so going
                // round always comes to something to play.
                if (repeats_left_ > 0) {
                    if (repeats_left_ != kRepeatForever) --repeats_left_;
                    piece_ = piece.partner + 1;
                } else {
                    ++piece_;
                }
                frame_ = 0;
                break;
            case Piece::Kind::kSound:
            case Piece::Kind::kSilence:
                if (frame_ < piece.frames) return true;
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
