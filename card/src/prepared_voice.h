// A voice chain made ready to play at the output device's rate.  Play
// does the heavy work on the main thread, so the audio thread only copies:
// every sound piece is converted to the device's rate by the renderer
// (voice_renderer.h: each piece with the frames that play next to it, so
// joins stay seamless), and silence becomes a count of device frames, at
// the device's channel count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "voice_chain.h"

namespace card {

struct PreparedVoice {
    // As in the chain, at the device's rate; first_sample indexes samples.
    std::vector<Piece> pieces;
    std::vector<float> samples;  // interleaved at `channels`, in [-1, 1]
    int channels = 1;            // the device's
    int rate_hz = 0;
};

// Main thread; allocates.  Throws std::runtime_error when a conversion
// fails.
PreparedVoice prepare_voice(const VoiceChain& chain, int device_rate_hz, int device_channels);

// A place in a prepared voice that the audio thread reads forward, round
// its loops.  It neither locks nor allocates.  The voice must outlive it.
class VoiceCursor {
  public:
    explicit VoiceCursor(const PreparedVoice& voice) : voice_(&voice) {}
    // Writes up to max_frames frames, interleaved at the voice's channel
    // count; fewer only at the end of the voice.
    std::size_t read(float* out, std::size_t max_frames);
    bool at_end();

  private:
    // Moves on to the next piece with frames left, through repeat pieces;
    // false at the end.  Bounded: it visits each piece at most twice per
    // frame it finds, since a pass round a loop without a frame leaves it.
    bool settle();

    const PreparedVoice* voice_;
    std::size_t piece_ = 0;
    std::uint64_t frame_ = 0;         // frames of the current piece already read
    std::uint16_t repeats_left_ = 0;  // of the loop we are in
    bool pass_had_frames_ = false;    // this pass through the loop played a frame
};

}  // namespace card
