#include "voice_player.h"

#include <algorithm>
#include <cassert>

namespace card {

void store_status(std::uint16_t* status_word, std::uint16_t value) {
    std::atomic_ref<std::uint16_t>(*status_word).store(value);
}

void clear_status_if(std::uint16_t* status_word, std::uint16_t token) {
    std::uint16_t expected = token;
    std::atomic_ref<std::uint16_t>(*status_word).compare_exchange_strong(expected, 0);
}

struct VoicePlayer::Voice {
    Voice(std::shared_ptr<const PreparedVoice> prepared_voice, std::uint16_t* word,
          std::uint16_t voice_token)
        : prepared(std::move(prepared_voice)),
          cursor(*prepared),
          status_word(word),
          token(voice_token) {}

    std::shared_ptr<const PreparedVoice> prepared;  // released on the main thread
    VoiceCursor cursor;                             // audio thread
    std::uint16_t* status_word;
    std::uint16_t token;
    std::atomic<bool> rendered_all{false};  // its last frame went to the device
    std::atomic<bool> ended{false};         // heard to its end, stopped or lost
};

namespace {

// Brackets an audio-thread call: odd while it may hold the current voice.
class EpochGuard {
  public:
    explicit EpochGuard(std::atomic<std::uint64_t>& epoch) : epoch_(epoch) { epoch_.fetch_add(1); }
    ~EpochGuard() { epoch_.fetch_add(1); }
    EpochGuard(const EpochGuard&) = delete;
    EpochGuard& operator=(const EpochGuard&) = delete;

  private:
    std::atomic<std::uint64_t>& epoch_;
};

}  // namespace

VoicePlayer::VoicePlayer(AudioOutput* output, FailureHook failed)
    : output_(output), failed_(std::move(failed)) {}

VoicePlayer::~VoicePlayer() {
    close();
}

bool VoicePlayer::open() {
    if (!output_) return false;
    if (output_->is_open()) return true;
    OutputCallbacks callbacks{[this](std::span<float> out) { return render(out); },
                              [this] { played_out(); }, [this] { lost(); }};
    if (!output_->open(std::move(callbacks))) return false;
    format_ = output_->format();
    return true;
}

void VoicePlayer::close() {
    stop();
    if (output_ && output_->is_open()) output_->close();
    // No callback runs any more: everything may go.
    for (Retired& retired : retired_) delete retired.voice;
    retired_.clear();
}

bool VoicePlayer::is_open() const {
    return output_ && output_->is_open();
}

bool VoicePlayer::playing() const {
    Voice* voice = current_.load();
    return voice && !voice->ended.load();
}

void VoicePlayer::end(Voice* voice) {
    if (!voice->ended.exchange(true)) clear_status_if(voice->status_word, voice->token);
}

void VoicePlayer::play(std::shared_ptr<const PreparedVoice> prepared, std::uint16_t* status_word,
                       std::uint16_t token) {
    assert(token != 0);
    if (!is_open()) return;
    // The last voice's run ends first, so none of its callbacks can take
    // frames of the new voice.
    output_->stop();
    auto* voice = new Voice(std::move(prepared), status_word, token);
    store_status(status_word, token);
    Voice* old = current_.exchange(voice);
    if (old) {
        clear_status_if(old->status_word, old->token);
        retire(old);
    }
    paused_.store(false);
    // A device that cannot begin a stream cannot play it: the voice ends
    // at once rather than leaving the status word set for ever.
    if (!output_->start()) {
        end(voice);
        if (failed_) failed_();
    }
}

void VoicePlayer::stop() {
    if (output_ && output_->is_open()) output_->stop();
    Voice* old = current_.exchange(nullptr);
    paused_.store(false);
    if (!old) return;
    clear_status_if(old->status_word, old->token);
    retire(old);
}

void VoicePlayer::pause() {
    if (!playing() || paused_.load()) return;
    paused_.store(true);
    output_->set_paused(true);
}

void VoicePlayer::resume() {
    if (!paused_.load()) return;
    // Before the device runs again: it may render at once.
    paused_.store(false);
    if (playing()) output_->set_paused(false);
}

void VoicePlayer::tidy() {
    Voice* voice = current_.load();
    if (voice && voice->ended.load()) {
        // Its status word was cleared when it ended.
        current_.store(nullptr);
        retire(voice);
        paused_.store(false);
    }
    free_retired();
}

void VoicePlayer::retire(Voice* voice) {
    retired_.push_back({voice, epoch_.load()});
    free_retired();
}

void VoicePlayer::free_retired() {
    // A voice retired while no audio call ran (even epoch) is out of
    // reach: the next call loads the new pointer.  One retired during a
    // call may be held by it until that call ends (the epoch moves on).
    std::uint64_t now = epoch_.load();
    std::erase_if(retired_, [now](const Retired& retired) {
        if (retired.epoch % 2 == 1 && retired.epoch == now) return false;
        delete retired.voice;
        return true;
    });
}

Rendered VoicePlayer::render(std::span<float> out) {
    EpochGuard guard(epoch_);
    const std::size_t out_channels = static_cast<std::size_t>(format_.channels);
    const std::size_t frames = out.size() / out_channels;
    Rendered rendered;
    Voice* voice = current_.load();
    if (voice && !voice->rendered_all.load(std::memory_order_relaxed) &&
        !voice->ended.load(std::memory_order_relaxed)) {
        if (paused_.load()) {
            // A device holds off while paused; a call that slipped in
            // takes nothing, and the voice is still to come.
            rendered.more = true;
        } else {
            // The voice is prepared at the device's channel count.
            rendered.frames = voice->cursor.read(out.data(), frames);
            // The voice's last frame says so with it, not a call later.
            if (rendered.frames < frames || voice->cursor.at_end()) {
                voice->rendered_all.store(true);
            } else {
                rendered.more = true;
            }
        }
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(rendered.frames * out_channels), out.end(),
              0.0f);
    if (!speaker_on_.load()) std::fill(out.begin(), out.end(), 0.0f);
    return rendered;
}

void VoicePlayer::played_out() {
    EpochGuard guard(epoch_);
    Voice* voice = current_.load();
    if (voice && voice->rendered_all.load()) end(voice);
}

void VoicePlayer::lost() {
    {
        EpochGuard guard(epoch_);
        if (Voice* voice = current_.load()) end(voice);
    }
    if (failed_) failed_();
}

}  // namespace card
