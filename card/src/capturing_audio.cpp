#include "card/capturing_audio.h"

#include <algorithm>

namespace card {
namespace {

// The frames `ms` more milliseconds bring at `rate_hz`, counted from the
// running total so that no fraction of a frame is lost between calls.
std::size_t frames_due(std::uint64_t& total_ms, std::uint32_t ms, int rate_hz) {
    const auto rate = static_cast<std::uint64_t>(rate_hz);
    const std::uint64_t before = total_ms * rate / 1000;
    total_ms += ms;
    return static_cast<std::size_t>(total_ms * rate / 1000 - before);
}

}  // namespace

CapturingOutput::CapturingOutput(OutputFormat format, std::size_t period_frames)
    : format_(format), period_frames_(std::max<std::size_t>(1, period_frames)) {}

bool CapturingOutput::open(RenderCallback render) {
    if (!available_) return false;
    render_ = std::move(render);
    open_ = true;
    paused_ = true;
    ++open_count_;
    return true;
}

void CapturingOutput::close() {
    open_ = false;
    render_ = nullptr;
}

bool CapturingOutput::set_paused(bool paused) {
    if (!paused && !available_) {
        paused_ = true;
        return false;
    }
    paused_ = paused;
    return true;
}

void CapturingOutput::lose() {
    available_ = false;
    paused_ = true;
    if (open_) card_has_more_ = render_(std::span<float>());
}

void CapturingOutput::run_frames(std::size_t frames) {
    if (!open_) return;
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    while (frames > 0) {
        std::size_t period = std::min(frames, period_frames_);
        std::size_t at = played_.size();
        played_.resize(at + period * channels, 0.0f);
        // A paused device plays silence without asking the card.
        if (!paused_)
            card_has_more_ = render_(std::span<float>(played_.data() + at, period * channels));
        frames -= period;
    }
}

void CapturingOutput::run_ms(std::uint32_t ms) {
    run_frames(frames_due(run_ms_total_, ms, format_.rate_hz));
}

CapturingInput::CapturingInput(std::size_t period_samples)
    : period_samples_(std::max<std::size_t>(1, period_samples)) {}

bool CapturingInput::open(int rate_hz, CaptureCallback capture) {
    if (!available_) return false;
    capture_ = std::move(capture);
    open_ = true;
    lost_ = false;
    rate_hz_ = rate_hz;
    delivered_ = 0;
    run_ms_total_ = 0;
    ++open_count_;
    return true;
}

void CapturingInput::close() {
    open_ = false;
    capture_ = nullptr;
}

void CapturingInput::lose() {
    available_ = false;
    if (open_) capture_(std::span<const std::uint8_t>());
    lost_ = true;
}

void CapturingInput::run_samples(std::size_t samples) {
    std::vector<std::uint8_t> period;
    while (open_ && !lost_ && samples > 0) {
        std::size_t count = std::min(samples, period_samples_);
        period.resize(count);
        for (std::size_t i = 0; i < count; ++i) period[i] = source_ ? source_(delivered_ + i) : 128;
        delivered_ += count;
        samples -= count;
        capture_(period);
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
        if (output_) output_->run_ms(1);
        if (input_) input_->run_ms(1);
        if (ticks_) ticks_->advance_ms(1);
    }
}

}  // namespace card
