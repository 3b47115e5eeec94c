/*
 * Carries interleaved float frames from the program to the sound device through a ring buffer. The
 * program fills the ring with write(), and the output's callback empties it with render(), so the
 * two sides share only the ring and a few atomics. written_ and read_ count frames since begin()
 * and are not wrapped; their difference is what the ring holds. A voice goes open() once, then
 * begin(), write(), start(), more writes as room() allows, and finish() after the last one, so
 * that render() can report the end.
 */
#include "card/stream_player.h"

#include <algorithm>

namespace card {

// Two seconds: as much as the sound server asks for at a stream's first
// request, so the first write is the voice itself.
constexpr int kRingSeconds = 2;

StreamPlayer::StreamPlayer(std::unique_ptr<AudioOutput> output, std::function<void()> ended)
    : output_(std::move(output)), ended_hook_(std::move(ended)) {}

StreamPlayer::~StreamPlayer() {
    close();
}

bool StreamPlayer::open() {
    if (!output_) return false;
    // The callbacks hold this object's address, so it must stay where it is while the output is
    // open; the destructor closes the output first.
    OutputCallbacks callbacks{[this](std::span<float> out) { return render(out); },
                              [this] {
                                  ended_.store(true);
                                  if (ended_hook_) ended_hook_();
                              },
                              [this] {
                                  // Both flags are set before the hook runs, so a hook that looks
                                  // at them finds a lost device already marked as ended too.
                                  lost_.store(true);
                                  ended_.store(true);
                                  if (ended_hook_) ended_hook_();
                              }};
    if (!output_->open(std::move(callbacks))) return false;
    format_ = output_->format();
    // At 48000 Hz this is 96000 frames, which in stereo makes a ring of 192000 floats.
    capacity_frames_ = static_cast<std::size_t>(format_.rate_hz) * kRingSeconds;
    ring_.assign(capacity_frames_ * static_cast<std::size_t>(format_.channels), 0.0f);
    return true;
}

void StreamPlayer::begin() {
    // The output is stopped before the counters go back to zero, because render() reads and moves
    // them too.
    stop();
    written_.store(0);
    read_.store(0);
    finished_.store(false);
    ended_.store(false);
    lost_.store(false);
    started_ = false;
}

std::size_t StreamPlayer::room() const {
    return capacity_frames_ - static_cast<std::size_t>(written_.load() - read_.load());
}

std::size_t StreamPlayer::write(std::span<const float> interleaved) {
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    const std::size_t frames = std::min(room(), interleaved.size() / channels);
    std::uint64_t at = written_.load();
    for (std::size_t done = 0; done < frames;) {
        // A copy that reaches the ring's end goes on at slot 0. With 96000 frames of capacity,
        // 3000 frames written at slot 95000 go in as 1000 and then 2000.
        const std::size_t slot = static_cast<std::size_t>(at % capacity_frames_);
        const std::size_t n = std::min(frames - done, capacity_frames_ - slot);
        std::copy_n(interleaved.begin() + static_cast<std::ptrdiff_t>(done * channels), n * channels,
                    ring_.begin() + static_cast<std::ptrdiff_t>(slot * channels));
        done += n;
        at += n;
    }
    // Stored only after the copying, so render() does not count frames that are not in the ring
    // yet.
    written_.store(at);
    return frames;
}

bool StreamPlayer::start() {
    if (started_) return true;
    started_ = true;
    if (output_->start()) return true;
    lost_.store(true);
    ended_.store(true);
    return false;
}

void StreamPlayer::finish() {
    finished_.store(true);
}

void StreamPlayer::stop() {
    if (output_ && output_->is_open()) output_->stop();
    started_ = false;
}

void StreamPlayer::close() {
    stop();
    if (output_ && output_->is_open()) output_->close();
}

Rendered StreamPlayer::render(std::span<float> out) {
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    const std::size_t frames = out.size() / channels;
    // Finished is read before what was written, so a last write is seen.
    const bool finished = finished_.load();
    std::uint64_t at = read_.load();
    const std::size_t held = static_cast<std::size_t>(written_.load() - at);
    const std::size_t take = std::min(frames, held);
    for (std::size_t done = 0; done < take;) {
        const std::size_t slot = static_cast<std::size_t>(at % capacity_frames_);
        const std::size_t n = std::min(take - done, capacity_frames_ - slot);
        std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(slot * channels), n * channels,
                    out.begin() + static_cast<std::ptrdiff_t>(done * channels));
        done += n;
        at += n;
    }
    // Moved only after the copying: room() grows from here, and write() may then overwrite these
    // slots.
    read_.store(at);
    Rendered rendered;
    rendered.frames = take;
    // The end is told together with the last frames. With 3000 frames held, finish() called and
    // 2048 asked for, the first call gives 2048 with more to come, the next gives 952 and no more.
    rendered.more = !(finished && take == held);
    // Never nothing while more is to come: a stream given nothing is not
    // asked again.  The program writes far faster than the sound plays,
    // so this is silence only where it fell behind.
    if (rendered.more && take == 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        rendered.frames = frames;
    }
    return rendered;
}

}  // namespace card
