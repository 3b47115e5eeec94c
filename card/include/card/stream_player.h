// The card's output for a voice that is streamed rather than prepared
// whole (card/voice_stream.h): the program writes the frames as it renders
// them, the device's audio thread takes them from a ring of two seconds,
// never locking, blocking or allocating.  The run ends when the device has
// played the last frame, or at once when the device goes away.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "card/audio_device.h"

namespace card {

// The system's sound (the sound server), as the desktop program's card has it.
std::unique_ptr<AudioOutput> make_system_output();

class StreamPlayer {
  public:
    // `ended` is told (on the audio thread) when the run has ended: played
    // out, or the device lost.
    StreamPlayer(std::unique_ptr<AudioOutput> output, std::function<void()> ended);
    ~StreamPlayer();
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    // Opens the device; false when there is none.
    bool open();
    OutputFormat format() const { return format_; }

    // A new run: nothing written yet.  Its sound begins at start().
    void begin();
    // Frames the ring has room for now.
    std::size_t room() const;
    // Takes up to room() frames, interleaved at format(); returns the
    // frames taken.
    std::size_t write(std::span<const float> interleaved);
    // Begins playing what was written (write more while it plays).
    bool start();
    bool started() const { return started_; }
    // Nothing more comes: the run ends once what was written is heard.
    void finish();
    bool ended() const { return ended_.load(); }
    bool lost() const { return lost_.load(); }
    // Ends the run at once: nothing more is heard, and the device lets its
    // stream go.
    void stop();
    void close();

  private:
    Rendered render(std::span<float> out);

    std::unique_ptr<AudioOutput> output_;
    std::function<void()> ended_hook_;
    OutputFormat format_;
    std::vector<float> ring_;
    std::size_t capacity_frames_ = 0;
    // Frames written and read since begin(); the ring holds the difference.
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> lost_{false};
    bool started_ = false;
};

}  // namespace card
