/*
 * Turns simulated time into callback calls, so sound is made and recorded synchronously on the
 * caller's thread. Milliseconds become a count of frames or samples, which is cut into periods and
 * passed to render or capture. Output is appended to a growing buffer, while input comes from a
 * source function. A successful open must come first, and the output also needs a start before it
 * pulls from render.
 */
#include "card/capturing_audio.h"

#include <algorithm>

namespace card {
namespace {

// The frames `ms` more milliseconds bring at `rate_hz`, counted from the
// running total so that no fraction of a frame is lost between calls.
std::size_t frames_due(std::uint64_t& total_ms, std::uint32_t ms, int rate_hz) {
    const auto rate = static_cast<std::uint64_t>(rate_hz);
    // Differences of floored totals carry the fraction: at 11025 Hz the first 1 ms call gives 11
    // frames, the fortieth gives 441 - 429 = 12.
    const std::uint64_t before = total_ms * rate / 1000;
    total_ms += ms;
    return static_cast<std::size_t>(total_ms * rate / 1000 - before);
}

}  // namespace

// A period of 0 is raised to 1, since run_frames would otherwise never use up its frames.
CapturingOutput::CapturingOutput(OutputFormat format, std::size_t period_frames)
    : format_(format), period_frames_(std::max<std::size_t>(1, period_frames)) {}

bool CapturingOutput::open(OutputCallbacks callbacks) {
    if (!available_) return false;
    callbacks_ = std::move(callbacks);
    open_ = true;
    running_ = false;
    paused_ = false;
    ++open_count_;
    return true;
}

void CapturingOutput::close() {
    open_ = false;
    running_ = false;
    callbacks_ = {};
}

bool CapturingOutput::start() {
    // Cleared before the checks, so a failed start still ends the previous run.
    running_ = false;
    if (!open_ || !available_) return false;
    running_ = true;
    paused_ = false;
    ++start_count_;
    return true;
}

void CapturingOutput::stop() {
    running_ = false;
    paused_ = false;
}

void CapturingOutput::lose() {
    available_ = false;
    card_has_more_ = false;
    if (!running_) return;
    running_ = false;
    callbacks_.lost();
}

void CapturingOutput::run_frames(std::size_t frames) {
    if (!open_) return;
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    while (frames > 0) {
        std::size_t period = std::min(frames, period_frames_);
        std::size_t at = played_.size();
        // Zeros go in first, so whatever render leaves unwritten is kept as silence.
        played_.resize(at + period * channels, 0.0f);
        // A held or idle device plays silence without asking the card.
        if (running_ && !paused_) {
            Rendered rendered =
                callbacks_.render(std::span<float>(played_.data() + at, period * channels));
            card_has_more_ = rendered.more;
            if (!rendered.more) {
                // Cleared before the callback, so a start() made inside played_out holds and the
                // remaining periods pull from the new run.
                running_ = false;
                callbacks_.played_out();
            }
        }
        frames -= period;
    }
}

void CapturingOutput::run_ms(std::uint32_t ms) {
    run_frames(frames_due(run_ms_total_, ms, format_.rate_hz));
}

CapturingInput::CapturingInput(std::size_t period_samples)
    : period_samples_(std::max<std::size_t>(1, period_samples)) {}

bool CapturingInput::open(int rate_hz, InputCallbacks callbacks) {
    if (!available_) return false;
    callbacks_ = std::move(callbacks);
    open_ = true;
    lost_ = false;
    rate_hz_ = rate_hz;
    // Both counts restart, so the source is asked from index 0 again at every open.
    delivered_ = 0;
    run_ms_total_ = 0;
    ++open_count_;
    return true;
}

void CapturingInput::close() {
    open_ = false;
    callbacks_ = {};
}

void CapturingInput::lose() {
    available_ = false;
    // A second loss without a reopening is not reported; open_ stays true until close().
    if (open_ && !lost_) callbacks_.lost();
    lost_ = true;
}

void CapturingInput::run_samples(std::size_t samples) {
    std::vector<std::uint8_t> period;
    while (open_ && !lost_ && samples > 0) {
        std::size_t count = std::min(samples, period_samples_);
        period.resize(count);
        for (std::size_t i = 0; i < count; ++i) period[i] = source_ ? source_(delivered_ + i) : 128;
        // Counted before capture runs, so delivered() already includes this period inside the
        // callback.
        delivered_ += count;
        samples -= count;
        callbacks_.capture(period);
    }
}

void CapturingInput::run_ms(std::uint32_t ms) {
    if (!open_) return;
    run_samples(frames_due(run_ms_total_, ms, rate_hz_));
}

void AudioTestClock::advance_ms(std::uint32_t ms) {
    // A millisecond at a time, so playing, recording and the tick count
    // move together, as they would in real time.
    for (std::uint32_t i = 0; i < ms; ++i) {
        // Ticks move last, so callbacks run during a millisecond still see the count from before
        // it.
        if (output_) output_->run_ms(1);
        if (input_) input_->run_ms(1);
        if (ticks_) ticks_->advance_ms(1);
    }
}

}  // namespace card
