#include "sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace card {
namespace {

using Clock = std::chrono::steady_clock;

// SDL is loaded, not linked.  Linked, its library and the thirty others it
// needs (sound servers, X, Wayland, codecs) were loaded and bound before
// main, on the way to the first paint, and stayed in the scope of every
// symbol Qt binds; loaded, they come in on the early start's thread while
// Qt connects to the display, and only SDL itself looks into them.
struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;
    decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
    std::string missing;  // why it could not be loaded; empty once loaded

    bool loaded() const { return missing.empty(); }
};

template <class Function>
bool bind(void* library, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && missing.empty()) missing = std::string("no ") + name + " in SDL2";
    return function != nullptr;
}

// Loaded once, by whichever thread asks first; never unloaded, as SDL's
// threads may outlive any owner here.
const SdlLibrary& sdl() {
    static const SdlLibrary library = [] {
        SdlLibrary l;
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            l.missing = why ? why : "libSDL2-2.0.so.0 not found";
            return l;
        }
        bind(handle, "SDL_SetHint", l.SetHint, l.missing);
        bind(handle, "SDL_InitSubSystem", l.InitSubSystem, l.missing);
        bind(handle, "SDL_QuitSubSystem", l.QuitSubSystem, l.missing);
        bind(handle, "SDL_GetError", l.GetError, l.missing);
        bind(handle, "SDL_TLSCleanup", l.TLSCleanup, l.missing);
        bind(handle, "SDL_OpenAudioDevice", l.OpenAudioDevice, l.missing);
        bind(handle, "SDL_CloseAudioDevice", l.CloseAudioDevice, l.missing);
        bind(handle, "SDL_PauseAudioDevice", l.PauseAudioDevice, l.missing);
        bind(handle, "SDL_GetAudioDeviceStatus", l.GetAudioDeviceStatus, l.missing);
        bind(handle, "SDL_LockAudioDevice", l.LockAudioDevice, l.missing);
        bind(handle, "SDL_UnlockAudioDevice", l.UnlockAudioDevice, l.missing);
        return l;
    }();
    return library;
}

// SDL's last error, or why SDL is not there.
const char* sdl_error() {
    return sdl().loaded() ? sdl().GetError() : sdl().missing.c_str();
}

// A paused SDL device is not a stopped stream: its thread goes on feeding
// silence to the sound server, which then keeps the sink awake.  So an
// output the card has nothing for is closed at once (on the device
// thread), and every Play opens a fresh stream.  Measured on PulseAudio,
// a fresh stream reaches the speaker about 3 ms after Play (the open takes
// about 2 of them), a paused one kept open about 11 ms: it first plays out
// the period of silence it holds.
//
// How often a running output is asked whether the card still has sound
// for it; only while it runs, so an idle program never wakes.
constexpr auto kRunningCheck = std::chrono::milliseconds(200);

// 2048 frames at 48 kHz, 42.7 ms a period.  SDL's PulseAudio output wakes
// several times a period, so the period sets the CPU a playing voice
// takes: 1.7% of a core at 512 frames, 1.1% at 1024, 0.9% at 2048.  A
// longer one delays Stop and Pause by as much (the server plays out what
// it holds) and makes each close wait twice as long.  256 broke the sound
// (the server ran dry) on a busy machine.
constexpr int kOutputPeriodFrames = 2048;

class SdlOutput;
class SdlInput;

// SDL's audio subsystem, started when a device first opens and stopped
// when the last device object goes; and the card's device thread, which
// closes devices (SDL_CloseAudioDevice waits two periods for the device's
// thread to end, which the caller must not) and lets idle outputs go.
//
// `mutex()` guards the outputs' shared state and the list of devices to
// close.  SDL does not open two devices safely at once, so opens hold the
// device lock.  A close may run beside an open: it touches only its own
// device and connection, and a Play right on a Stop must not wait out the
// old stream's drain.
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
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        woken_.notify_one();
        if (thread_.joinable()) thread_.join();  // closes what is left first
        finish_early_start();
        if (early_device_ != 0) sdl().CloseAudioDevice(early_device_);
        if (started_) sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Starts the subsystem on a thread of its own while the program goes on
    // with its start (loading SDL and the sound server's library,
    // connecting and listing its devices takes about 8 ms), and opens an
    // output there the way the card's first open would, so that open only
    // takes the format it found; start() then waits for it.  Main thread,
    // before any start().
    void start_early() {
        if (started_ || early_.joinable()) return;
        early_ = std::thread([this] {
            early_result_ = init();
            if (early_result_) {
                SDL_AudioSpec want = output_spec(48000, 2, nullptr, nullptr), have;
                early_device_ = sdl().OpenAudioDevice(nullptr, 0, &want, &have,
                                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
                if (early_device_ != 0) early_format_ = OutputFormat{have.freq, have.channels};
            }
            // SDL keeps per-thread state (its error text) that only its own
            // threads free at their end.
            if (sdl().loaded()) sdl().TLSCleanup();
        });
    }
    // Starts the subsystem if it is not running yet; a failed start is tried
    // again next time (a sound server may have come up since).  Main thread.
    bool start() {
        finish_early_start();
        if (!started_) started_ = init();
        if (!started_) std::fprintf(stderr, "Corvane: no audio: %s\n", sdl_error());
        if (started_ && !thread_.joinable()) thread_ = std::thread([this] { run(); });
        if (started_ && early_device_ != 0) {
            std::lock_guard lock(mutex_);
            close_soon(early_device_);
            early_device_ = 0;
        }
        return started_;
    }
    // The format of the output the early start opened, once: the first
    // output's open is then already checked.  Main thread, after start().
    std::optional<OutputFormat> take_early_format() {
        std::optional<OutputFormat> format = early_format_;
        early_format_.reset();
        return format;
    }
    // What the card's outputs ask SDL for.
    static SDL_AudioSpec output_spec(int rate_hz, int channels, SDL_AudioCallback callback,
                                     void* userdata) {
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = rate_hz;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = kOutputPeriodFrames;
        want.callback = callback ? callback : &SdlAudio::silence;
        want.userdata = userdata;
        return want;
    }

    std::mutex& mutex() { return mutex_; }
    // Opens a device, paused; `lock` holds mutex().  0 when none opens.
    SDL_AudioDeviceID open_device(std::unique_lock<std::mutex>& lock, int is_capture,
                                  const SDL_AudioSpec& want, SDL_AudioSpec& have,
                                  int allowed_changes) {
        SDL_AudioDeviceID device = open_now(is_capture, want, have, allowed_changes);
        if (device == 0 && closes_pending_ > 0) {
            // Some drivers (SDL's dummy and disk) have one output at a
            // time: the one just let go must be closed first.
            closed_.wait(lock, [this] { return closes_pending_ == 0; });
            device = open_now(is_capture, want, have, allowed_changes);
        }
        return device;
    }
    // Closes a paused device on the device thread.  Under mutex().
    void close_soon(SDL_AudioDeviceID device) {
        to_close_.push_back(device);
        ++closes_pending_;
        woken_.notify_one();
    }
    // The device thread looks after the output while it is registered.
    // Under mutex().
    void add_output(SdlOutput* output) { outputs_.push_back(output); }
    void remove_output(SdlOutput* output) { std::erase(outputs_, output); }
    void add_input(SdlInput* input) { inputs_.push_back(input); }
    void remove_input(SdlInput* input) { std::erase(inputs_, input); }
    // Something changed in an output's state.  Under mutex().
    void wake() { woken_.notify_one(); }

  private:
    SdlAudio() = default;
    void run();
    // The early output is never unpaused; SDL still wants a callback.
    static void SDLCALL silence(void*, Uint8* stream, int bytes) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
    static bool init() {
        const SdlLibrary& l = sdl();
        if (!l.loaded()) return false;
        // A Qt program must keep its own SIGINT and SIGTERM handling.
        l.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        l.SetHint(SDL_HINT_APP_NAME, "Corvane");
        l.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Corvane");
        l.SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Corvane voice");
        return l.InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    void finish_early_start() {
        if (!early_.joinable()) return;
        early_.join();
        started_ = early_result_;
    }
    SDL_AudioDeviceID open_now(int is_capture, const SDL_AudioSpec& want, SDL_AudioSpec& have,
                               int allowed_changes) {
        std::lock_guard device_lock(device_mutex_);
        return sdl().OpenAudioDevice(nullptr, is_capture, &want, &have, allowed_changes);
    }

    bool started_ = false;  // main thread
    // The early start, joined before anything else of SDL's is called.
    std::thread early_;
    bool early_result_ = false;
    SDL_AudioDeviceID early_device_ = 0;  // paused, closed by start()
    std::optional<OutputFormat> early_format_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::vector<SDL_AudioDeviceID> to_close_;
    int closes_pending_ = 0;  // queued or closing
    std::condition_variable closed_;
    std::vector<SdlOutput*> outputs_;
    std::vector<SdlInput*> inputs_;
    bool quit_ = false;
    std::mutex device_mutex_;
    std::thread thread_;
};

class SdlOutput final : public AudioOutput {
  public:
    SdlOutput() : audio_(SdlAudio::get()) {}
    ~SdlOutput() override { close(); }

    bool open(RenderCallback render) override {
        close();
        if (!audio_->start()) return false;
        if (std::optional<OutputFormat> early = audio_->take_early_format()) {
            // The early start's output opened: that was the check.
            std::lock_guard lock(audio_->mutex());
            render_ = std::move(render);
            format_ = *early;
            open_ = true;
            audio_->add_output(this);
            return true;
        }
        std::unique_lock lock(audio_->mutex());
        render_ = std::move(render);
        SDL_AudioSpec have;
        device_ = open_device(lock, 48000, 2, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE, have);
        if (device_ == 0) {
            std::fprintf(stderr, "Corvane: no audio output: %s\n", sdl_error());
            render_ = nullptr;
            return false;
        }
        // Later streams are opened at this format, whatever the server's
        // default becomes, so voices prepared for it keep their rate.
        format_ = OutputFormat{have.freq, have.channels};
        open_ = true;
        // It opens: that was the check.  Nothing plays yet.
        let_go();
        audio_->add_output(this);
        return true;
    }
    void close() override {
        if (!open_) return;
        std::lock_guard lock(audio_->mutex());
        audio_->remove_output(this);
        let_go();
        open_ = false;
        render_ = nullptr;
    }
    bool is_open() const override { return open_; }
    OutputFormat format() const override { return format_; }
    bool set_paused(bool paused) override {
        if (!open_) return paused;
        std::unique_lock lock(audio_->mutex());
        if (paused) {
            let_go();
        } else {
            if (device_ == 0) {
                SDL_AudioSpec have;
                device_ = open_device(lock, format_.rate_hz, format_.channels, 0, have);
                if (device_ == 0) {
                    std::fprintf(stderr, "Corvane: audio output lost: %s\n", sdl_error());
                    return false;
                }
            }
            // The card's answer counts from this run on (see fill).
            run_count_.fetch_add(1);
            sdl().PauseAudioDevice(device_, 0);
        }
        audio_->wake();
        return true;
    }

    // Device thread, under the audio mutex: lets a running output go once
    // its card has nothing more to play (a voice that ended by itself).
    // Answers when it wants to be asked again.
    Clock::time_point tend(Clock::time_point now) {
        if (device_ == 0) return Clock::time_point::max();
        if (sdl().GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
            // Lost (its sound server went away): SDL calls the callback no
            // more, so the card hears it from here, under the device's lock.
            sdl().LockAudioDevice(device_);
            render_(std::span<float>());
            sdl().UnlockAudioDevice(device_);
            let_go();
            return Clock::time_point::max();
        }
        if (finished_run_.load() != run_count_.load()) return now + kRunningCheck;
        let_go();
        return Clock::time_point::max();
    }

  private:
    SDL_AudioDeviceID open_device(std::unique_lock<std::mutex>& lock, int rate_hz, int channels,
                                  int allowed_changes, SDL_AudioSpec& have) {
        SDL_AudioSpec want = SdlAudio::output_spec(rate_hz, channels, &SdlOutput::fill, this);
        return audio_->open_device(lock, 0, want, have, allowed_changes);
    }
    // Pauses the device, so its callback has run for the last time, and
    // hands it to the device thread to close.  Under the audio mutex.
    void let_go() {
        if (device_ == 0) return;
        sdl().PauseAudioDevice(device_, 1);
        audio_->close_soon(device_);
        device_ = 0;
    }

    static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
        auto* output = static_cast<SdlOutput*>(self);
        // Read before rendering: a Play that comes in between counts a new
        // run, so a stale "nothing more" never pauses the new voice.
        std::uint64_t run = output->run_count_.load();
        bool more = output->render_(std::span<float>(
            reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)));
        if (!more) output->finished_run_.store(run);
    }

    std::shared_ptr<SdlAudio> audio_;
    OutputFormat format_;
    RenderCallback render_;
    bool open_ = false;  // main thread
    // Under the audio mutex: the open device, running; 0 while paused.
    SDL_AudioDeviceID device_ = 0;
    // Runs are counted at each unpause; the callback marks the run in which
    // the card answered that nothing more comes.
    std::atomic<std::uint64_t> run_count_{0};
    std::atomic<std::uint64_t> finished_run_{UINT64_MAX};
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
        std::unique_lock lock(audio_->mutex());
        // No changes allowed: SDL converts to exactly this.
        device_ = audio_->open_device(lock, 1, want, have, 0);
        if (device_ == 0) {
            std::fprintf(stderr, "Corvane: no audio input: %s\n", sdl_error());
            capture_ = nullptr;
            return false;
        }
        sdl().PauseAudioDevice(device_, 0);
        lost_ = false;
        audio_->add_input(this);
        audio_->wake();
        return true;
    }
    void close() override {
        if (device_ == 0) return;
        // Paused, its callback has run for the last time; the device thread
        // closes it.
        sdl().PauseAudioDevice(device_, 1);
        {
            std::lock_guard lock(audio_->mutex());
            audio_->remove_input(this);
            audio_->close_soon(device_);
            device_ = 0;
        }
        capture_ = nullptr;
    }
    bool is_open() const override { return device_ != 0; }

    // Device thread, under the audio mutex: tells the card once when the
    // microphone is lost.  Answers when it wants to be asked again.
    Clock::time_point tend(Clock::time_point now) {
        if (device_ == 0 || lost_) return Clock::time_point::max();
        if (sdl().GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return now + kRunningCheck;
        lost_ = true;
        sdl().LockAudioDevice(device_);
        capture_(std::span<const std::uint8_t>());
        sdl().UnlockAudioDevice(device_);
        return Clock::time_point::max();
    }

  private:
    static void SDLCALL take(void* self, Uint8* stream, int bytes) {
        auto* input = static_cast<SdlInput*>(self);
        input->capture_(std::span<const std::uint8_t>(stream, static_cast<std::size_t>(bytes)));
    }

    std::shared_ptr<SdlAudio> audio_;
    SDL_AudioDeviceID device_ = 0;  // written under the audio mutex
    bool lost_ = false;             // under the audio mutex
    CaptureCallback capture_;
};

void SdlAudio::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (!to_close_.empty()) {
            SDL_AudioDeviceID device = to_close_.back();
            to_close_.pop_back();
            lock.unlock();
            sdl().CloseAudioDevice(device);  // waits for the device's thread
            lock.lock();
            --closes_pending_;
            closed_.notify_all();
            continue;
        }
        if (quit_) return;
        Clock::time_point now = Clock::now(), wake = Clock::time_point::max();
        for (SdlOutput* output : outputs_) wake = std::min(wake, output->tend(now));
        for (SdlInput* input : inputs_) wake = std::min(wake, input->tend(now));
        if (!to_close_.empty()) continue;
        if (wake == Clock::time_point::max()) {
            woken_.wait(lock);
        } else {
            woken_.wait_until(lock, wake);
        }
    }
}

}  // namespace

void start_sdl_audio_early() {
    SdlAudio::get()->start_early();
}
std::unique_ptr<AudioOutput> make_sdl_output() {
    return std::make_unique<SdlOutput>();
}
std::unique_ptr<AudioInput> make_sdl_input() {
    return std::make_unique<SdlInput>();
}

}  // namespace card
