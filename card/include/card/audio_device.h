// The card's audio devices: where its voice goes out and comes in.  The
// card is clocked by the devices' pull: an output device asks for frames
// when it needs them, an input device hands over samples as they arrive.
// Implementations: SDL2 (the system's sound), and capturing twins for tests
// (card/capturing_audio.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace card {

struct OutputFormat {
    int rate_hz = 48000;
    int channels = 2;  // 1 or 2, interleaved
};

// Fills the span with interleaved frames in [-1, 1] and answers whether the
// card has more sound to come (false once nothing plays: no voice, or it
// has ended), so a device may stop pulling and let its stream go.  Runs on
// the device's audio thread; it must not lock, block or allocate.  An
// empty span says the device is lost (its sound server went away): the
// voice ends.  The device then calls it once, never while a render runs.
using RenderCallback = std::function<bool(std::span<float> interleaved)>;
// Takes unsigned 8-bit mono samples as they were captured.  Runs on the
// device's audio thread under the same rules.  No samples at all say the
// device is lost: the recording ends, as if full.
using CaptureCallback = std::function<void(std::span<const std::uint8_t> samples)>;

// All members are called on the main thread.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Opens the device, paused.  False when no device can be opened.
    // A device may hold its stream at the sound server only while it runs,
    // and reopen it when it runs again.
    virtual bool open(RenderCallback render) = 0;
    // When it returns, the callback has run for the last time.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // The format of the open device.
    virtual OutputFormat format() const = 0;
    // While paused the callback is not called and the device plays silence
    // (or, after a while, holds no stream at all).  Once the callback has
    // answered that nothing more comes, the device may pause by itself.
    // False when the device cannot run (its stream does not reopen); it is
    // then paused.  Pausing always succeeds, and when it returns the
    // callback is not running and is not called again until it runs.
    virtual bool set_paused(bool paused) = 0;
};

// All members are called on the main thread.
class AudioInput {
  public:
    virtual ~AudioInput() = default;
    // Opens the microphone for mono unsigned 8-bit samples at rate_hz and
    // starts capturing at once.  False when no device can be opened.
    virtual bool open(int rate_hz, CaptureCallback capture) = 0;
    // When it returns, the callback has run for the last time.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
};

}  // namespace card
