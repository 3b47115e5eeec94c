// The card's output side: the voice being played, handed from the main
// thread to the audio thread, and the render callback that plays it.
//
// Threads.  play, stop, pause, resume, set_speaker and tidy run on the
// main thread; render, played_out and lost run on the output device's
// audio thread (one at a time) and never lock, block or allocate.  The
// main thread publishes the voice through one atomic pointer; each audio
// call loads it once and is bracketed by an epoch counter (odd while it
// runs), so the main thread frees a replaced voice only once no audio call
// can still hold it.  The status word in the driver image is written with
// atomic 16-bit stores: the main thread sets it to the voice's token at
// play and clears it at stop; the audio thread clears it when the voice's
// last frame has been played at the speaker (played_out) or the device
// went away (lost), with compare-and-swap on its own token, so an ending
// voice never clears the word for a newer one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

// Told, on whichever thread found it, that a voice or a recording could
// not be sounded: no stream would begin, or the device went away under it.
using FailureHook = std::function<void()>;

class VoicePlayer {
  public:
    // `output` null: no output device.
    VoicePlayer(AudioOutput* output, FailureHook failed);
    ~VoicePlayer();
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    // Opens the device (no stream yet); false when there is none.
    bool open();
    void close();
    bool is_open() const;
    OutputFormat format() const { return format_; }

    // Plays the voice from its start, replacing any other; the status word
    // holds `token` (non-zero) until the voice has been heard to its end
    // or is stopped.  A device that cannot begin ends the voice at once.
    void play(std::shared_ptr<const PreparedVoice> voice, std::uint16_t* status_word,
              std::uint16_t token);
    // Ends the voice at once; nothing more of it is heard.
    void stop();
    // Holds the voice where the speaker is; the status word stays set.
    void pause();
    // Plays on from the first frame not yet heard.
    void resume();
    // Speaker off silences what is rendered from now on; the voice goes on.
    void set_speaker(bool on) { speaker_on_.store(on); }
    bool speaker() const { return speaker_on_.load(); }
    bool playing() const;
    // Frees the voices the audio thread has let go of.
    void tidy();

    // Audio thread: the output device's callbacks.
    Rendered render(std::span<float> out);
    void played_out();
    void lost();

  private:
    struct Voice;
    void retire(Voice* voice);
    void free_retired();
    // Ends the voice (once) and clears its status word.
    static void end(Voice* voice);

    AudioOutput* output_;
    FailureHook failed_;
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
