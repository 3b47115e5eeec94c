/*
 * Converts a whole voice to the device's rate and channels ahead of playing, then hands it out
 * frame by frame. prepare_voice sizes each piece, allocates the sample buffer once and has the
 * renderer fill it through a sink; loops stay as markers in the piece list. VoiceCursor walks that
 * list: settle() steps over markers and used-up pieces, and read() copies sound or writes zeros
 * from where settle() stopped. Reading allocates nothing.
 */
#include "prepared_voice.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "voice_renderer.h"

namespace card {
namespace {

// The renderer's frames laid into the prepared voice, piece after piece.
class PreparedSink final : public FrameSink {
  public:
    // Keeps raw pointers into voice.samples, so the vector must have its final size before the
    // sink is made and must not be resized while it is in use.
    explicit PreparedSink(PreparedVoice& voice) : at_(voice.samples.data()), end_(at_ + voice.samples.size()) {}
    void exact(std::span<const std::int16_t> interleaved) override {
        constexpr float kScale = 1.0f / 32768.0f;
        // Clamped to the room left, so frames beyond the computed total are dropped instead of
        // written past the buffer.
        const std::size_t n = std::min<std::size_t>(interleaved.size(), static_cast<std::size_t>(end_ - at_));
        for (std::size_t i = 0; i < n; ++i) at_[i] = interleaved[i] * kScale;
        at_ += n;
    }
    void converted(std::span<const float> interleaved) override {
        const std::size_t n = std::min<std::size_t>(interleaved.size(), static_cast<std::size_t>(end_ - at_));
        std::copy_n(interleaved.begin(), n, at_);
        at_ += n;
    }
    // Silence is a count in the prepared voice: the cursor plays it.
    void silence(std::uint64_t) override {}

  private:
    float* at_;
    float* end_;
};

}  // namespace

PreparedVoice prepare_voice(const VoiceChain& chain, int device_rate_hz, int device_channels) {
    PreparedVoice voice;
    voice.channels = device_channels;
    voice.rate_hz = device_rate_hz;
    voice.pieces = chain.pieces;
    std::size_t samples = 0;
    for (Piece& converted : voice.pieces) {
        if (converted.kind != Piece::Kind::kSound && converted.kind != Piece::Kind::kSilence) continue;
        converted.frames = output_frames(converted, device_rate_hz);
        if (converted.kind == Piece::Kind::kSound) {
            // Counted in samples, not frames: after a first sound of 100 stereo frames, the next
            // one starts at 200.
            converted.first_sample = samples;
            samples += static_cast<std::size_t>(converted.frames) * static_cast<std::size_t>(voice.channels);
        }
        converted.rate_hz = device_rate_hz;
    }
    voice.samples.resize(samples);
    // Each piece once, in order: the cursor plays the loops.
    SampleStream stream(chain.samples);
    PreparedSink sink(voice);
    RenderOptions options;
    options.rate_hz = device_rate_hz;
    options.channels = device_channels;
    // Takes the chain's own pieces, since those in voice already carry device rates, frame counts
    // and offsets.
    render_pieces(stream, chain.pieces, chain.channels, options, false, sink);
    return voice;
}

// Leaves the cursor on a piece with a frame still to play, or returns false at the end; calling it
// again without reading moves nothing.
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
                    // Lands just past the start marker, which would otherwise reload the count.
                    // With repeats 2 the body plays three times.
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

// Returns fewer than max_frames only when the voice ends; the rest of out is left untouched.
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
        frame_ += count;
        done += count;
    }
    return done;
}

}  // namespace card
