// The card's output side: the voice being played, handed from the main
// thread to the audio thread, and the render callback that plays it.
//
// Threads.  play, stop, pause, resume, set_speaker and tidy run on the
// main thread; render runs on the output device's audio thread and never
// locks, blocks or allocates.  The main thread publishes the voice through
// one atomic pointer; render loads it once per call and brackets the call
// with an epoch counter (odd while it runs), so the main thread frees a
// replaced voice only once no render can still hold it.  The status word
// in the driver image is written with atomic 16-bit stores: the main
// thread sets it to the voice's token at play and clears it at stop;
// render clears it at the voice's natural end, with compare-and-swap on
// its own token, so an ending voice never clears the word for a newer one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "card/audio_device.h"
#include "prepared_voice.h"

namespace card {

// Atomic access to the status word; it lives in DOS memory, 2-aligned.
void store_status(std::uint16_t* status_word, std::uint16_t value);
// Clears the word if it still holds `token`.
void clear_status_if(std::uint16_t* status_word, std::uint16_t token);

class VoicePlayer {
  public:
    explicit VoicePlayer(AudioOutput* output);  // null: no output device
    ~VoicePlayer();
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    // Opens the device, paused; false when it cannot be opened.
    bool open();
    void close();
    bool is_open() const;
    OutputFormat format() const { return format_; }

    // Plays the voice from its start, replacing any other; the status word
    // holds `token` (non-zero) until the voice ends or is stopped.  A
    // device that cannot run ends the voice at once.
    void play(PreparedVoice voice, std::uint16_t* status_word, std::uint16_t token);
    // Ends the voice at once.
    void stop();
    // Holds the voice where it is; the status word stays set.
    void pause();
    void resume();
    // Speaker off silences the output; the voice goes on.
    void set_speaker(bool on) { speaker_on_.store(on); }
    bool speaker() const { return speaker_on_.load(); }
    bool playing() const;
    // Frees the voices the audio thread has let go of, and pauses the
    // device once a voice has ended by itself.
    void tidy();

    // Audio thread: the output device's callback.  True while the voice
    // has frames to come; false once nothing plays, paused or not.
    bool render(std::span<float> out);

  private:
    struct Voice;
    void retire(Voice* voice);
    void free_retired();

    AudioOutput* output_;
    OutputFormat format_;
    std::atomic<Voice*> current_{nullptr};
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<bool> paused_{false};
    std::atomic<bool> speaker_on_{true};
    struct Retired {
        Voice* voice;
        std::uint64_t epoch;
    };
    std::vector<Retired> retired_;  // main thread only
};

}  // namespace card
