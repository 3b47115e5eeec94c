// Capturing twins of the audio devices, for tests: nothing sounds and
// nothing waits.  Time passes only when the test runs a device (or an
// AudioTestClock): the output then pulls exactly the frames that time
// holds and keeps them; the input delivers the samples of a test source.
// Everything runs on the test's (main) thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "card/audio_device.h"
#include "platform/host.h"

namespace card {

class CapturingOutput final : public AudioOutput {
  public:
    // The callback is asked for at most period_frames at a time.
    explicit CapturingOutput(OutputFormat format = {8000, 1}, std::size_t period_frames = 64);

    // Whether open() finds a device and start() begins a run; true at
    // first.
    void set_available(bool available) { available_ = available; }
    // The device goes away, as when its sound server stops: a run in
    // progress ends through the card's lost, and none begins until it is
    // available again.
    void lose();

    bool open(OutputCallbacks callbacks) override;
    void close() override;
    bool is_open() const override { return open_; }
    OutputFormat format() const override { return format_; }
    bool start() override;
    void stop() override;
    void set_paused(bool paused) override { paused_ = paused; }

    // Lets `frames` frames of device time pass: a running device pulls them
    // from the card, a paused or idle one plays silence, a closed one
    // nothing.  It holds nothing back, so a run's last frame is played
    // with the render that gave it.
    void run_frames(std::size_t frames);
    // Lets ms milliseconds pass; the frames follow the device's rate
    // exactly over the whole run (no rounding drift).
    void run_ms(std::uint32_t ms);

    // Everything played since the last clear, interleaved, silence included.
    const std::vector<float>& played() const { return played_; }
    std::size_t played_frames() const {
        return played_.size() / static_cast<std::size_t>(format_.channels);
    }
    void clear_played() { played_.clear(); }
    // True while the device pulls nothing from the card: no run, or held.
    bool paused() const { return !running_ || paused_; }
    bool running() const { return running_; }
    // What the card's last render answered: more sound to come.
    bool card_has_more() const { return card_has_more_; }
    int open_count() const { return open_count_; }
    int start_count() const { return start_count_; }

  private:
    OutputFormat format_;
    std::size_t period_frames_;
    bool available_ = true;
    bool open_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool card_has_more_ = false;
    int open_count_ = 0;
    int start_count_ = 0;
    OutputCallbacks callbacks_;
    std::vector<float> played_;
    std::uint64_t run_ms_total_ = 0;
};

class CapturingInput final : public AudioInput {
  public:
    // The microphone's sample number `index` (counted from the open).
    using Source = std::function<std::uint8_t(std::uint64_t index)>;

    explicit CapturingInput(std::size_t period_samples = 64);

    void set_available(bool available) { available_ = available; }
    // The microphone goes away while open, as when its sound server stops:
    // the card hears so, nothing more is delivered, and it opens no more.
    void lose();
    // What the microphone hears; silence (128) at first.
    void set_source(Source source) { source_ = std::move(source); }

    bool open(int rate_hz, InputCallbacks callbacks) override;
    void close() override;
    bool is_open() const override { return open_; }

    // Delivers `samples` samples to an open device; nothing when closed.
    void run_samples(std::size_t samples);
    // Lets ms milliseconds pass at the rate it was opened with.
    void run_ms(std::uint32_t ms);

    int rate_hz() const { return rate_hz_; }
    int open_count() const { return open_count_; }
    std::uint64_t delivered() const { return delivered_; }

  private:
    std::size_t period_samples_;
    bool available_ = true;
    bool open_ = false;
    bool lost_ = false;  // until the next open
    int rate_hz_ = 0;
    int open_count_ = 0;
    Source source_;
    InputCallbacks callbacks_;
    std::uint64_t delivered_ = 0;
    std::uint64_t run_ms_total_ = 0;
};

// One clock for the devices and, when given, the program's tick count:
// each millisecond passes for all of them together.
class AudioTestClock {
  public:
    AudioTestClock(CapturingOutput* output, CapturingInput* input,
                   platform::TestClock* ticks = nullptr)
        : output_(output), input_(input), ticks_(ticks) {}
    void advance_ms(std::uint32_t ms);

  private:
    CapturingOutput* output_;
    CapturingInput* input_;
    platform::TestClock* ticks_;
};

}  // namespace card
