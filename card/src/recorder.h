// The card's input side: a recording into DOS memory.
//
// Threads.  start, stop and tidy run on the main thread; capture and lost
// run on the input device's audio thread and never lock, block or
// allocate.  The destination is fixed before the device opens, and only
// capture writes into it until stop has closed the device.  The status
// word is cleared by capture (compare-and-swap on its token) when the
// destination is full, by lost when the microphone goes away (what came
// so far is the recording), or by stop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "card/audio_device.h"
#include "voice_player.h"

namespace card {

class Recorder {
  public:
    // `input` null: no microphone.  `failed` is told when a recording
    // could not begin or was cut short by the microphone going away.
    Recorder(AudioInput* input, FailureHook failed) : input_(input), failed_(std::move(failed)) {}
    ~Recorder() { stop(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Fills the destination with the mid-line 128, then opens the
    // microphone at rate_hz and records into the destination from its
    // start.  The status word holds `token` while it records.  False, with
    // the status word left alone, when there is no room or no microphone.
    bool start(std::span<std::byte> destination, int rate_hz, std::uint16_t* status_word,
               std::uint16_t token);
    // Ends the recording and closes the microphone.
    void stop();
    // Closes the microphone once the destination is full.
    void tidy();
    bool recording() const { return input_ && input_->is_open() && !full_.load(); }

    // Audio thread: the input device's callbacks.
    void capture(std::span<const std::uint8_t> samples);
    void lost();

  private:
    AudioInput* input_;
    FailureHook failed_;
    std::byte* destination_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t written_ = 0;  // audio thread while the device is open
    std::uint16_t* status_word_ = nullptr;
    std::uint16_t token_ = 0;
    std::atomic<bool> full_{false};
};

}  // namespace card
