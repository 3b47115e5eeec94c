#include "sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace card {
namespace {

// SDL's audio subsystem, started when a device first opens and stopped
// when the last device object goes.  Main thread.
class SdlAudio {
  public:
    static std::shared_ptr<SdlAudio> get() {
        static std::weak_ptr<SdlAudio> shared;
        std::shared_ptr<SdlAudio> audio = shared.lock();
        if (!audio) {
            audio.reset(new SdlAudio);
            shared = audio;
        }
        return audio;
    }
    ~SdlAudio() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Starts the subsystem if it is not running yet; a failed start is tried
    // again next time (a sound server may have come up since).
    bool start() {
        if (started_) return true;
        // A Qt program must keep its own SIGINT and SIGTERM handling.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_APP_NAME, "Corvane");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Corvane");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Corvane voice");
        started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!started_) std::fprintf(stderr, "Corvane: no audio: %s\n", SDL_GetError());
        return started_;
    }

  private:
    SdlAudio() = default;
    bool started_ = false;
};

class SdlOutput final : public AudioOutput {
  public:
    SdlOutput() : audio_(SdlAudio::get()) {}
    ~SdlOutput() override { close(); }

    bool open(RenderCallback render) override {
        close();
        if (!audio_->start()) return false;
        render_ = std::move(render);
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        // About 11 ms a period: Play starts within it, and a busy machine
        // does not break the sound.
        want.samples = 512;
        want.callback = &SdlOutput::fill;
        want.userdata = this;
        SDL_AudioSpec have;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            std::fprintf(stderr, "Corvane: no audio output: %s\n", SDL_GetError());
            render_ = nullptr;
            return false;
        }
        format_ = OutputFormat{have.freq, have.channels};
        return true;  // SDL opens devices paused
    }
    void close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for the audio thread
        device_ = 0;
        render_ = nullptr;
    }
    bool is_open() const override { return device_ != 0; }
    OutputFormat format() const override { return format_; }
    void set_paused(bool paused) override {
        if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }

  private:
    static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
        auto* output = static_cast<SdlOutput*>(self);
        output->render_(std::span<float>(reinterpret_cast<float*>(stream),
                                         static_cast<std::size_t>(bytes) / sizeof(float)));
    }

    std::shared_ptr<SdlAudio> audio_;
    SDL_AudioDeviceID device_ = 0;
    OutputFormat format_;
    RenderCallback render_;
};

class SdlInput final : public AudioInput {
  public:
    SdlInput() : audio_(SdlAudio::get()) {}
    ~SdlInput() override { close(); }

    bool open(int rate_hz, CaptureCallback capture) override {
        close();
        if (!audio_->start()) return false;
        capture_ = std::move(capture);
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = rate_hz;
        want.format = AUDIO_U8;
        want.channels = 1;
        want.samples = 256;
        want.callback = &SdlInput::take;
        want.userdata = this;
        SDL_AudioSpec have;
        // No changes allowed: SDL converts to exactly this.
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0) {
            std::fprintf(stderr, "Corvane: no audio input: %s\n", SDL_GetError());
            capture_ = nullptr;
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        capture_ = nullptr;
    }
    bool is_open() const override { return device_ != 0; }

  private:
    static void SDLCALL take(void* self, Uint8* stream, int bytes) {
        auto* input = static_cast<SdlInput*>(self);
        input->capture_(std::span<const std::uint8_t>(stream, static_cast<std::size_t>(bytes)));
    }

    std::shared_ptr<SdlAudio> audio_;
    SDL_AudioDeviceID device_ = 0;
    CaptureCallback capture_;
};

}  // namespace

std::unique_ptr<AudioOutput> make_sdl_output() {
    return std::make_unique<SdlOutput>();
}
std::unique_ptr<AudioInput> make_sdl_input() {
    return std::make_unique<SdlInput>();
}

}  // namespace card
