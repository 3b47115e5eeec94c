/*
 * Records unsigned 8-bit samples from an input device into the caller's memory. start sets every
 * field before it opens the device, capture then appends on the audio thread, and stop closes the
 * device. A non-null status_word_ marks a recording still to be stopped; full_ tells the main
 * thread that no more samples are taken.
 */
#include "recorder.h"

#include <algorithm>
#include <cstring>

#include "voice_player.h"

namespace card {

bool Recorder::start(std::span<std::byte> destination, int rate_hz, std::uint16_t* status_word,
                     std::uint16_t token) {
    stop();
    // Samples the device has not delivered yet read as silence.
    std::fill(destination.begin(), destination.end(), std::byte{128});
    if (destination.empty() || !input_) return false;
    destination_ = destination.data();
    capacity_ = destination.size();
    written_ = 0;
    status_word_ = status_word;
    token_ = token;
    full_.store(false);
    store_status(status_word_, token_);
    InputCallbacks callbacks{[this](std::span<const std::uint8_t> samples) { capture(samples); },
                             [this] { lost(); }};
    if (!input_->open(rate_hz, std::move(callbacks))) {
        clear_status_if(status_word_, token_);
        status_word_ = nullptr;
        if (failed_) failed_();
        return false;
    }
    return true;
}

void Recorder::stop() {
    if (!status_word_) return;
    if (input_->is_open()) input_->close();
    clear_status_if(status_word_, token_);
    status_word_ = nullptr;
}

void Recorder::tidy() {
    // The audio thread only sets full_; closing the device is left to this call on the main
    // thread.
    if (status_word_ && full_.load()) stop();
}

void Recorder::capture(std::span<const std::uint8_t> samples) {
    if (full_.load(std::memory_order_relaxed)) return;
    // With 100 bytes of room left, a block of 256 gives 100 and the rest is dropped.
    std::size_t count = std::min(samples.size(), capacity_ - written_);
    std::memcpy(destination_ + written_, samples.data(), count);
    written_ += count;
    if (written_ == capacity_) {
        full_.store(true);
        clear_status_if(status_word_, token_);
    }
}

void Recorder::lost() {
    // What came so far is the recording.  A recording already full has
    // lost nothing.
    if (full_.exchange(true)) return;
    clear_status_if(status_word_, token_);
    if (failed_) failed_();
}

}  // namespace card
