// The card's audio devices: where its voice goes out and comes in.  The
// card is clocked by the devices' pull: an output device asks for frames
// when it needs them, an input device hands over samples as they arrive.
// Implementations: the sound server's own client library (libpulse), and
// capturing twins for tests (card/capturing_audio.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace card {

struct OutputFormat {
    int rate_hz = 48000;
    int channels = 2;  // 1 or 2, interleaved
};

// What one render put in its span.
struct Rendered {
    std::size_t frames = 0;  // frames of sound from the span's start; the rest is silence
    bool more = false;       // false once the voice has no frame after these
};

// Fills the span with interleaved frames in [-1, 1].  Runs on the device's
// audio thread (or on the main thread with that thread held off); it must
// not lock, block or allocate, and never runs twice at once.
using RenderCallback = std::function<Rendered(std::span<float> interleaved)>;
// Takes unsigned 8-bit mono samples as they were captured.  Same rules.
using CaptureCallback = std::function<void(std::span<const std::uint8_t> samples)>;
// A run's end, told once, never while a render or a capture runs.
using RunCallback = std::function<void()>;

struct OutputCallbacks {
    RenderCallback render;
    // The last frame of the run (render answered `more` false) has been
    // played at the speaker; the device has let its stream go.
    RunCallback played_out;
    // The run ended without being played out: its stream could not be
    // made, or the sound server went away under it.
    RunCallback lost;
};

struct InputCallbacks {
    CaptureCallback capture;
    // The recording ended because the microphone went away (or never came).
    RunCallback lost;
};

// All members are called on the main thread.  A run is one voice: from
// start() to its played_out, its lost, or stop().
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Checks that a device exists and takes its format; holds no stream.
    // False when there is none.
    virtual bool open(OutputCallbacks callbacks) = 0;
    // Ends any run; when it returns, no callback runs again.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // The format of the open device; every run plays at it.
    virtual OutputFormat format() const = 0;
    // Begins a run, ending the last one first (as stop() does): a fresh
    // stream whose first frames are render's.  False when none can be
    // begun at all; a stream that fails later ends the run through lost.
    virtual bool start() = 0;
    // Ends the run at once: what the device still holds is not heard.  When
    // it returns, no callback of that run runs again.
    virtual void stop() = 0;
    // Holds the run where the speaker is (nothing more is heard or
    // rendered), or plays on from the first frame not yet heard.
    virtual void set_paused(bool paused) = 0;
};

// All members are called on the main thread.
class AudioInput {
  public:
    virtual ~AudioInput() = default;
    // Opens the microphone for mono unsigned 8-bit samples at rate_hz and
    // starts capturing.  False when there is no microphone at all; one
    // that fails later ends the recording through lost.
    virtual bool open(int rate_hz, InputCallbacks callbacks) = 0;
    // When it returns, no callback runs again.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
};

}  // namespace card
