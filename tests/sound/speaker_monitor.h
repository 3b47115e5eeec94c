// The speaker as the sound probe and the audio benchmark hear it: parec on
// the sound server's speaker.monitor, read on a thread of its own.  It
// times the first loud sample after each arming and, when asked to, keeps
// every sample with the time of the read that brought it, for what is
// measured afterwards.
//
// A sample reached the monitor when the read that holds it came.  Reads
// are short (a third of a millisecond at 48 kHz), so that is within one of
// them; the samples' count is no clock, as a new stream or a flush makes
// the sink render again over what it had rendered ahead, and the monitor
// then hands over more samples than time has passed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane_test {

class SpeakerMonitor {
  public:
    using Clock = std::chrono::steady_clock;
    // A square wave or a tone at 0.9 is far above this; silence is 0.
    static constexpr int kLoud = 3000;

    struct Heard {
        std::size_t index;     // of the sample, counted from parec's start
        Clock::time_point at;  // when its read came
    };

    // `keep`: every sample stays, for samples(), time_of() and index_at(),
    // until forget_before() lets it go.
    explicit SpeakerMonitor(int rate_hz, bool keep = false) : rate_hz_(rate_hz), keep_(keep) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string rate = "--rate=" + std::to_string(rate_hz);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execlp("parec", "parec", "-d", "speaker.monitor", "--raw", "--format=s16le",
                   "--channels=1", rate.c_str(), "--latency-msec=1", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        if (pid_ > 0) thread_ = std::thread([this] { read(); });
    }
    ~SpeakerMonitor() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (thread_.joinable()) thread_.join();  // the pipe has ended
        if (fd_ >= 0) close(fd_);
    }
    SpeakerMonitor(const SpeakerMonitor&) = delete;
    SpeakerMonitor& operator=(const SpeakerMonitor&) = delete;

    // The monitor of an idle sink sends its first block up to 2 s late:
    // this lets it run 3 s before anything is timed.  False when nothing
    // came in that time.
    bool warm_up() {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return count() > 0;
    }

    // The samples that have arrived so far, counted from parec's start.
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }

    // From the next sample on, the first loud one that follows a
    // millisecond of quiet is timed: what a voice stopped a moment ago
    // still sends does not count.  The quiet may have come before: a sound
    // can start sooner after the arming than a millisecond's samples.
    // Returns the index the monitor listens from.
    std::size_t arm() {
        std::lock_guard lock(mutex_);
        armed_from_ = arrived_;
        heard_.reset();
        return arrived_;
    }
    // The sound armed for; none when it did not come within `seconds`.
    std::optional<Heard> wait_heard(double seconds) {
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return heard_.has_value(); });
        return heard_;
    }

    // Kept samples [from, to), as far as they have arrived.
    std::vector<std::int16_t> samples(std::size_t from, std::size_t to = SIZE_MAX) {
        std::lock_guard lock(mutex_);
        from = std::max(from, base_);
        to = std::min(to, base_ + samples_.size());
        if (from >= to) return {};
        return {samples_.begin() + static_cast<std::ptrdiff_t>(from - base_),
                samples_.begin() + static_cast<std::ptrdiff_t>(to - base_)};
    }
    // When kept sample `i` reached the monitor (it must have arrived).
    Clock::time_point time_of(std::size_t i) {
        std::lock_guard lock(mutex_);
        auto read = std::upper_bound(reads_.begin(), reads_.end(), i,
                                     [](std::size_t at, const Read& r) { return at < r.end; });
        if (read == reads_.end()) return reads_.empty() ? Clock::now() : reads_.back().at;
        return read->at;
    }
    // The first kept sample of the reads that came at or after `t`.
    std::size_t index_at(Clock::time_point t) {
        std::lock_guard lock(mutex_);
        auto read = std::lower_bound(reads_.begin(), reads_.end(), t,
                                     [](const Read& r, Clock::time_point at) { return r.at < at; });
        if (read == reads_.begin()) return base_;
        return std::prev(read)->end;
    }
    // Lets go of every kept sample before sample `i`.
    void forget_before(std::size_t i) {
        std::lock_guard lock(mutex_);
        if (i <= base_) return;
        std::size_t n = std::min(i - base_, samples_.size());
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(n));
        base_ += n;
        auto first = std::upper_bound(reads_.begin(), reads_.end(), base_,
                                      [](std::size_t at, const Read& r) { return at < r.end; });
        // The read that holds the first sample kept stays.
        reads_.erase(reads_.begin(), first);
    }
    // Waits until a read has come after `t`; false when none did in time.
    bool wait_until_read(Clock::time_point t, double seconds) {
        std::unique_lock lock(mutex_);
        return woken_.wait_for(lock, std::chrono::duration<double>(seconds),
                               [&] { return last_read_ >= t; });
    }

  private:
    struct Read {
        std::size_t end;  // the samples before this index had arrived
        Clock::time_point at;
    };

    void read() {
        const std::size_t quiet_enough = static_cast<std::size_t>(rate_hz_ / 1000);
        std::vector<std::int16_t> chunk(16);
        while (true) {
            ssize_t bytes = ::read(fd_, chunk.data(), chunk.size() * 2);
            auto now = Clock::now();
            if (bytes <= 0) return;
            // parec writes whole samples; a pipe may still split one.
            if (bytes % 2) {
                ssize_t more = ::read(fd_, reinterpret_cast<char*>(chunk.data()) + bytes, 1);
                if (more <= 0) return;
                ++bytes;
            }
            const std::size_t n = static_cast<std::size_t>(bytes) / 2;
            {
                std::lock_guard lock(mutex_);
                for (std::size_t k = 0; k < n; ++k) {
                    if (std::abs(chunk[k]) < kLoud) {
                        ++quiet_;
                        continue;
                    }
                    if (armed_from_ && !heard_ && arrived_ + k >= *armed_from_ && quiet_ >= quiet_enough)
                        heard_ = Heard{arrived_ + k, now};
                    quiet_ = 0;
                }
                arrived_ += n;
                last_read_ = now;
                if (keep_) {
                    samples_.insert(samples_.end(), chunk.begin(),
                                    chunk.begin() + static_cast<std::ptrdiff_t>(n));
                    reads_.push_back({arrived_, now});
                }
            }
            woken_.notify_all();
        }
    }

    const int rate_hz_;
    const bool keep_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::size_t arrived_ = 0;
    std::size_t quiet_ = 0;  // loud-free samples up to the last arrived
    std::optional<std::size_t> armed_from_;
    std::optional<Heard> heard_;
    Clock::time_point last_read_{};
    // Kept samples, from sample base_ on, and the reads that brought them.
    std::size_t base_ = 0;
    std::vector<std::int16_t> samples_;
    std::vector<Read> reads_;
};

}  // namespace corvane_test
