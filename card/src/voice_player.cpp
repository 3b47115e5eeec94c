#include "voice_player.h"

#include <algorithm>
#include <cassert>

namespace card {
namespace {

}  // namespace

void store_status(std::uint16_t* status_word, std::uint16_t value) {
    std::atomic_ref<std::uint16_t>(*status_word).store(value);
}

void clear_status_if(std::uint16_t* status_word, std::uint16_t token) {
    std::uint16_t expected = token;
    std::atomic_ref<std::uint16_t>(*status_word).compare_exchange_strong(expected, 0);
}

struct VoicePlayer::Voice {
    Voice(PreparedVoice prepared_voice, std::uint16_t* word, std::uint16_t voice_token)
        : prepared(std::move(prepared_voice)),
          cursor(prepared),
          status_word(word),
          token(voice_token) {}

    PreparedVoice prepared;
    VoiceCursor cursor;        // audio thread
    std::uint16_t* status_word;
    std::uint16_t token;
    std::atomic<bool> ended{false};  // set once by the audio thread
};

VoicePlayer::VoicePlayer(AudioOutput* output) : output_(output) {}

VoicePlayer::~VoicePlayer() {
    close();
}

bool VoicePlayer::open() {
    if (!output_) return false;
    if (output_->is_open()) return true;
    if (!output_->open([this](std::span<float> out) { return render(out); })) return false;
    format_ = output_->format();
    return true;
}

void VoicePlayer::close() {
    stop();
    if (output_ && output_->is_open()) output_->close();
    // The callback has run for the last time: everything may go.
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

void VoicePlayer::play(PreparedVoice prepared, std::uint16_t* status_word, std::uint16_t token) {
    assert(token != 0);
    if (!is_open()) return;
    auto* voice = new Voice(std::move(prepared), status_word, token);
    // The token goes in before render can see the voice end.
    store_status(status_word, token);
    Voice* old = current_.exchange(voice);
    if (old) {
        clear_status_if(old->status_word, old->token);
        retire(old);
    }
    paused_.store(false);
    // A device whose stream will not come back cannot play it: the voice
    // ends at once rather than leaving the status word set for ever.
    if (!output_->set_paused(false)) stop();
}

void VoicePlayer::stop() {
    Voice* old = current_.exchange(nullptr);
    paused_.store(false);
    if (!old) return;
    clear_status_if(old->status_word, old->token);
    retire(old);
    if (output_ && output_->is_open()) output_->set_paused(true);
}

void VoicePlayer::pause() {
    if (!playing() || paused_.load()) return;
    paused_.store(true);
    output_->set_paused(true);
}

void VoicePlayer::resume() {
    if (!paused_.load()) return;
    paused_.store(false);
    if (playing() && !output_->set_paused(false)) stop();
}

void VoicePlayer::tidy() {
    Voice* voice = current_.load();
    if (voice && voice->ended.load()) {
        // Its status word was cleared when it ended.
        current_.store(nullptr);
        retire(voice);
        paused_.store(false);
        output_->set_paused(true);
    }
    free_retired();
}

void VoicePlayer::retire(Voice* voice) {
    retired_.push_back({voice, epoch_.load()});
    free_retired();
}

void VoicePlayer::free_retired() {
    // A voice retired while no render ran (even epoch) is out of reach:
    // the next render loads the new pointer.  One retired during a render
    // may be held by it until that render ends (the epoch moves on).
    std::uint64_t now = epoch_.load();
    std::erase_if(retired_, [now](const Retired& retired) {
        if (retired.epoch % 2 == 1 && retired.epoch == now) return false;
        delete retired.voice;
        return true;
    });
}

bool VoicePlayer::render(std::span<float> out) {
    epoch_.fetch_add(1);
    const std::size_t out_channels = static_cast<std::size_t>(format_.channels);
    const std::size_t frames = out.size() / out_channels;
    std::size_t done = 0;
    bool more = false;
    Voice* voice = current_.load();
    if (out.empty()) {
        // The device is lost: the voice ends here, paused or not.
        if (voice && !voice->ended.load(std::memory_order_relaxed)) {
            voice->ended.store(true);
            clear_status_if(voice->status_word, voice->token);
        }
        epoch_.fetch_add(1);
        return false;
    }
    if (voice && !paused_.load() && !voice->ended.load(std::memory_order_relaxed)) {
        // The voice is prepared at the device's channel count.
        done = voice->cursor.read(out.data(), frames);
        // The word falls with the voice's last frame, not a call later.
        if (done < frames || voice->cursor.at_end()) {
            voice->ended.store(true);
            clear_status_if(voice->status_word, voice->token);
        } else {
            more = true;
        }
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done * out_channels), out.end(), 0.0f);
    if (!speaker_on_.load()) std::fill(out.begin(), out.end(), 0.0f);
    epoch_.fetch_add(1);
    return more;
}

}  // namespace card
