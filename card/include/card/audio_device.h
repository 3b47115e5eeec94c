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

// Fills the span with interleaved frames in [-1, 1].  Runs on the device's
// audio thread; it must not lock, block or allocate.
using RenderCallback = std::function<void(std::span<float> interleaved)>;
// Takes unsigned 8-bit mono samples as they were captured.  Runs on the
// device's audio thread under the same rules.
using CaptureCallback = std::function<void(std::span<const std::uint8_t> samples)>;

// All members are called on the main thread.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Opens the device, paused.  False when no device can be opened.
    virtual bool open(RenderCallback render) = 0;
    // When it returns, the callback has run for the last time.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // The format of the open device.
    virtual OutputFormat format() const = 0;
    // While paused the callback is not called and the device plays silence.
    virtual void set_paused(bool paused) = 0;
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
