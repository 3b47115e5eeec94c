// The real sound path, driven the way the user drives it: the card
// installed with the system's (sound server) devices, the program's main window on
// the headless host (its creation loads the driver through Init), a voice
// image as Open leaves it, and the Play and Stop buttons' commands.  The
// endless-loop and recording probes call the driver as the transport does.
// And the measurements the sound test makes of what came out.
//
//   sound_probe play FILE.voc
//       presses Play and lets the voice play to its end (the status word
//       falling)
//   sound_probe play-stop FILE.voc
//       plays the file, lets it run a while, stops it (function 8) and
//       terminates the driver (9): the status word is set while it plays
//       and 0 after Stop, and every call returns within a second even
//       when the voice loops without end
//   sound_probe record RATE_HZ SECONDS OUT.u8
//       records until the capacity of SECONDS is full; writes the samples;
//       prints the rate at which they arrived (within 1% of RATE_HZ)
//   sound_probe tone CAPTURE.s16 RATE_HZ FREQUENCY_HZ SECONDS
//       checks a mono capture: one tone of that frequency (within 1%) and
//       length (within 2%)
//   sound_probe recorded FILE.u8 RATE_HZ FREQUENCY_HZ
//       checks a recording: a tone of that frequency within 1% in at least
//       97% of its samples (counted in windows of 20 ms)
//   sound_probe matches CAPTURE.s16 RATE_HZ REFERENCE.s16
//       checks a mono capture against the voice's own samples at the same
//       rate (decoded by sox): aligned, their correlation is at least 0.99
//   sound_probe idle FILE.voc SECONDS
//       plays the file to its end, then plays and stops it: while it plays
//       the sound server lists a stream of ours, and 5 s after each end it
//       lists none; 50 Stops pressed right on their Plays leave none
//       either; then stays idle SECONDS more and prints its CPU use
//   sound_probe latency FILE.voc IDLE_SECONDS ROUNDS
//       times Play to the first sound at the speaker's monitor (parec),
//       after IDLE_SECONDS of idle and 50 ms after a Stop, and the Play
//       call at once after one, ROUNDS times
// Exit code 0 when all went as expected.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "card/card.h"
#include "driver/ct_voice.h"
#include "platform/headless.h"
#include "platform/module.h"
#include "resources/resources.h"
#include "program_session.h"
#include "speaker_monitor.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice/voice_image.h"

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const char* what) {
    std::fprintf(stderr, "sound_probe: %s\n", what);
    return 1;
}

bool LoadDriver(platform::HeadlessHost& host) {
    card::install_system_card();
    if (Init() == 1) return true;
    for (const auto& box : host.message_boxes())
        std::fprintf(stderr, "sound_probe: \"%s\"\n", box.text.c_str());
    return false;
}

bool WaitWhileBusy(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (DriverStatus() != 0) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The program's main window on the headless host with the real card, as
// start-up makes it: its creation loads the driver (Init).  False, with
// what the program said, when the driver did not come up.
bool OpenMainWindow(platform::HeadlessHost& host) {
    return corvane_test::OpenProgramWithSystemCard(host, "sound_probe");
}

// A VOC file as the program's voice image, loaded and saved, as Open
// leaves it.
bool LoadImage(const char* path) {
    return corvane_test::LoadVoiceImage(corvane_test::read_file(path));
}

// The user's buttons.
void PressPlay() {
    SendMessage(hWnd, WM_COMMAND, ID_PLAY, 0);
}
void PressStop() {
    SendMessage(hWnd, WM_COMMAND, ID_STOP, 0);
}

int Play(const char* path) {
    platform::HeadlessHost host;
    if (!OpenMainWindow(host)) return Fail("the program's driver did not come up");
    if (!LoadImage(path)) return Fail("not a VOC file the program takes");
    auto started = Clock::now();
    PressPlay();
    if (DriverStatus() == 0) return Fail("nothing plays");
    if (!WaitWhileBusy(60)) return Fail("the voice did not end");
    std::printf("played for %.3f s\n",
                std::chrono::duration<double>(Clock::now() - started).count());
    // What the device still holds reaches the speaker.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}

// Fails the probe when a driver call does not come back in time: a stuck
// audio callback holds the device's lock, and pausing or closing the
// device would then wait for ever.
class Watchdog {
  public:
    explicit Watchdog(const char* what) : what_(what), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }

  private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (!woken_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
            std::fprintf(stderr, "sound_probe: %s did not return within a second\n", what_);
            std::_Exit(1);
        }
    }

    const char* what_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;
};

RMODE_CALL CallDriver(WORD function, RMODE_CALL regs, const char* what) {
    Watchdog watchdog(what);
    regs.ebx = function;
    return CT_VOICEDriver(regs);
}

int PlayAndStop(const char* path) {
    platform::HeadlessHost host;
    if (!LoadDriver(host)) return Fail("the card did not initialise");
    std::vector<unsigned char> file = corvane_test::read_file(path);
    if (file.size() < 27 || file.size() > 0xFFFF) return Fail("not a VOC file of one segment");
    DWORD block = GlobalDosAlloc(static_cast<DWORD>(file.size()));
    if (!block) return Fail("no DOS memory");
    _fmemcpy(MAKELP<char>(LOWORD(block), 0), file.data(), file.size());
    RMODE_CALL regs = {};
    regs.es = HIWORD(block);
    regs.edi = static_cast<DWORD>(file[20] | file[21] << 8);
    regs = CallDriver(ctvoice::kOutputVoice, regs, "Play");
    if (DriverCallFailed(regs)) return Fail("Play failed");
    // The file's start is 32 ms of silence, less than one device period, so
    // the status word may have fallen already.  Long enough for the device
    // to play the file's start and reach whatever follows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WORD status_before_stop = DriverStatus();
    auto stopping = Clock::now();
    CallDriver(ctvoice::kStopVoice, {}, "Stop");
    double stop_ms = std::chrono::duration<double, std::milli>(Clock::now() - stopping).count();
    if (DriverStatus() != 0) return Fail("the status word stays set after Stop");
    CallDriver(ctvoice::kDriverVersion, {}, "the version call after Stop");
    auto terminating = Clock::now();
    CallDriver(ctvoice::kTerminate, {}, "Terminate");
    double terminate_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - terminating).count();
    std::printf("status %s before Stop; Stop took %.1f ms, Terminate %.1f ms\n",
                status_before_stop ? "set" : "already 0", stop_ms, terminate_ms);
    return 0;
}

int Record(int rate_hz, double seconds, const char* out_path) {
    platform::HeadlessHost host;
    if (!LoadDriver(host)) return Fail("the card did not initialise");
    const DWORD capacity = static_cast<DWORD>(rate_hz * seconds);
    DWORD block = GlobalDosAlloc(capacity + 6);
    if (!block) return Fail("no DOS memory");
    FarPtr<BYTE> samples = MAKELP<BYTE>(LOWORD(block), 6);
    RMODE_CALL regs = {};
    regs.ebx = ctvoice::kInputVoice;
    regs.eax = static_cast<DWORD>(rate_hz);
    regs.edx = capacity >> 16;
    regs.ecx = capacity & 0xFFFF;
    regs.es = HIWORD(block);
    regs.edi = 0;
    regs = CT_VOICEDriver(regs);
    if (DriverCallFailed(regs) || DriverStatus() == 0) return Fail("the recording did not start");
    // The samples are the card's until the recording ends: the rate is
    // taken from the start to the status word's fall, which the opening of
    // the microphone's stream delays by a few milliseconds.
    auto started = Clock::now();
    if (!WaitWhileBusy(seconds + 10)) return Fail("the recording did not end");
    double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    regs = {};
    regs.ebx = ctvoice::kStopVoice;
    CT_VOICEDriver(regs);
    std::vector<unsigned char> recorded(capacity);
    _fmemcpy(recorded.data(), samples, capacity);
    std::FILE* out = std::fopen(out_path, "wb");
    if (!out || std::fwrite(recorded.data(), 1, recorded.size(), out) != recorded.size())
        return Fail("cannot write");
    std::fclose(out);
    double rate = capacity / elapsed;
    std::printf("recorded %u samples; about %.0f Hz arrived (asked %d Hz)\n", capacity, rate,
                rate_hz);
    if (std::fabs(rate - rate_hz) > 0.01 * rate_hz)
        return Fail("the samples did not arrive at the asked rate");
    return 0;
}

// The tone's frequency from the periods between rising zero crossings
// (interpolated, around the signal's mean): the mean of those near the
// median, so one period broken by a dropout does not sway it.
double Frequency(const std::vector<double>& signal, double rate_hz) {
    double mean = 0;
    for (double x : signal) mean += x;
    mean /= static_cast<double>(signal.size());
    std::vector<double> crossings;
    for (std::size_t i = 1; i < signal.size(); ++i) {
        double a = signal[i - 1] - mean, b = signal[i] - mean;
        if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    if (crossings.size() < 3) return 0;
    std::vector<double> periods;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        periods.push_back(crossings[i] - crossings[i - 1]);
    std::vector<double> sorted = periods;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    double median = sorted[sorted.size() / 2], sum = 0;
    int count = 0;
    for (double period : periods)
        if (std::fabs(period - median) < 0.05 * median) sum += period, ++count;
    return rate_hz / (sum / count);
}

int CheckTone(const char* path, double rate_hz, double frequency_hz, double seconds) {
    std::vector<unsigned char> raw = corvane_test::read_file(path);
    std::vector<double> signal(raw.size() / 2);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<std::int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    double peak = 0;
    for (double x : signal) peak = std::max(peak, std::fabs(x));
    if (peak < 1000) return Fail("the capture is silent");
    // The tone runs from the first to the last sample above a fifth of the
    // peak: within a quarter period of its true ends.
    std::size_t begin = 0, end = signal.size();
    while (std::fabs(signal[begin]) < 0.2 * peak) ++begin;
    while (std::fabs(signal[end - 1]) < 0.2 * peak) --end;
    double length = (end - begin) / rate_hz;
    std::vector<double> tone(signal.begin() + static_cast<std::ptrdiff_t>(begin),
                             signal.begin() + static_cast<std::ptrdiff_t>(end));
    double frequency = Frequency(tone, rate_hz);
    std::printf("tone of %.2f Hz for %.4f s (expected %.2f Hz for %.4f s)\n", frequency, length,
                frequency_hz, seconds);
    bool ok = std::fabs(frequency - frequency_hz) <= 0.01 * frequency_hz &&
              std::fabs(length - seconds) <= 0.02 * seconds;
    return ok ? 0 : Fail("the tone is off");
}

// The periods of a tone in a window, from its first to its last rising
// crossing of `mid` (interpolated): the window's frequency, 0 when it holds
// fewer than two crossings.
double WindowFrequency(const std::vector<double>& signal, std::size_t begin, std::size_t end,
                       double mid, double rate_hz) {
    double first = -1, last = -1;
    int periods = -1;
    for (std::size_t i = begin + 1; i < end; ++i) {
        double a = signal[i - 1] - mid, b = signal[i] - mid;
        if (a < 0 && b >= 0) {
            double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0) first = at;
            last = at;
            ++periods;
        }
    }
    return periods > 0 ? rate_hz * periods / (last - first) : 0;
}

int CheckRecorded(const char* path, double rate_hz, double frequency_hz) {
    std::vector<unsigned char> raw = corvane_test::read_file(path);
    std::vector<double> signal(raw.begin(), raw.end());
    if (signal.empty()) return Fail("the recording is empty");
    double low = 255, high = 0;
    for (double x : signal) low = std::min(low, x), high = std::max(high, x);
    if (high - low < 40) return Fail("the recording is silent");
    // Every sample counts: one in a window whose tone is off, or silent (a
    // late start, a dropout), is a sample that missed the tone.
    const auto window = static_cast<std::size_t>(rate_hz * 0.020);
    std::size_t good = 0, windows = 0, bad_windows = 0;
    for (std::size_t at = 0; at < signal.size(); at += window, ++windows) {
        std::size_t end = std::min(signal.size(), at + window);
        double frequency = WindowFrequency(signal, at, end, 128.0, rate_hz);
        if (std::fabs(frequency - frequency_hz) <= 0.01 * frequency_hz) {
            good += end - at;
        } else {
            ++bad_windows;
        }
    }
    double share = static_cast<double>(good) / static_cast<double>(signal.size());
    std::printf("recorded %zu samples, swing %.0f: %.2f%% of them in a tone within 1%% of %.0f Hz "
                "(%zu of %zu windows of 20 ms off)\n",
                signal.size(), high - low, 100 * share, frequency_hz, bad_windows, windows);
    return share >= 0.97 ? 0 : Fail("the recording does not hold the tone");
}

std::vector<double> ReadS16(const char* path) {
    std::vector<unsigned char> raw = corvane_test::read_file(path);
    std::vector<double> signal(raw.size() / 2);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<std::int16_t>(raw[2 * i] | raw[2 * i + 1] << 8) / 32768.0;
    return signal;
}

// The normalised correlation of the reference with the capture from
// `offset` on (the reference's whole length).
double Correlation(const std::vector<double>& capture, const std::vector<double>& reference,
                   std::ptrdiff_t offset) {
    double cross = 0, energy_c = 0, energy_r = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        std::ptrdiff_t j = offset + static_cast<std::ptrdiff_t>(i);
        double c = j >= 0 && j < static_cast<std::ptrdiff_t>(capture.size()) ? capture[j] : 0;
        cross += c * reference[i];
        energy_c += c * c;
        energy_r += reference[i] * reference[i];
    }
    return energy_c > 0 && energy_r > 0 ? cross / std::sqrt(energy_c * energy_r) : 0;
}

std::size_t Onset(const std::vector<double>& signal, double level) {
    for (std::size_t i = 0; i < signal.size(); ++i)
        if (std::fabs(signal[i]) > level) return i;
    return signal.size();
}

int CheckMatches(const char* capture_path, double rate_hz, const char* reference_path) {
    std::vector<double> capture = ReadS16(capture_path), reference = ReadS16(reference_path);
    if (reference.empty()) return Fail("the reference is empty");
    double peak = 0;
    for (double x : reference) peak = std::max(peak, std::fabs(x));
    std::size_t capture_onset = Onset(capture, 0.25 * peak);
    if (capture_onset == capture.size()) return Fail("the capture is silent");
    // The onsets place the voice within a few samples; the best lag near
    // them is where the two line up.
    const std::ptrdiff_t coarse = static_cast<std::ptrdiff_t>(capture_onset) -
                                  static_cast<std::ptrdiff_t>(Onset(reference, 0.25 * peak));
    const auto search = static_cast<std::ptrdiff_t>(rate_hz * 0.005);
    double best = -1;
    std::ptrdiff_t best_lag = coarse;
    for (std::ptrdiff_t lag = coarse - search; lag <= coarse + search; ++lag) {
        double r = Correlation(capture, reference, lag);
        if (r > best) best = r, best_lag = lag;
    }
    std::printf("the capture matches the voice's %zu samples with correlation %.5f (at %.2f ms "
                "into the capture)\n",
                reference.size(), best, 1000.0 * static_cast<double>(best_lag) / rate_hz);
    return best >= 0.99 ? 0 : Fail("the capture is not the voice");
}

// The streams of ours the sound server lists, playing ("sink-inputs") or
// recording ("source-outputs"); -1 when it cannot be asked.
int OurStreams(const char* kind = "sink-inputs") {
    std::string command = std::string("pactl list ") + kind + " 2>/dev/null";
    std::FILE* list = popen(command.c_str(), "r");
    if (!list) return -1;
    int streams = 0;
    char line[512];
    while (std::fgets(line, sizeof line, list))
        if (std::strstr(line, "application.name = \"Corvane\"")) ++streams;
    return pclose(list) == 0 ? streams : -1;
}

// The CPU time this process has taken, all its threads, in seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int Idle(const char* path, double idle_seconds) {
    platform::HeadlessHost host;
    if (!OpenMainWindow(host)) return Fail("the program's driver did not come up");
    if (!LoadImage(path)) return Fail("not a VOC file the program takes");
    // Once to its natural end (nothing calls the driver after it), once
    // stopped.
    for (bool stop : {false, true}) {
        const char* how = stop ? "after Stop" : "after the voice's end";
        PressPlay();
        if (DriverStatus() == 0) return Fail("nothing plays");
        SleepSeconds(0.2);
        int playing = OurStreams();
        if (playing < 1) return Fail("the server lists no stream of ours while the voice plays");
        if (stop) PressStop();
        if (!WaitWhileBusy(60)) return Fail("the voice did not end");
        SleepSeconds(5.0);
        int idle = OurStreams();
        std::printf("%s: %d stream(s) of ours while playing, %d 5 s %s\n", how, playing, idle, how);
        if (idle != 0) return Fail("a stream of ours is still at the server 5 s after the last sound");
    }
    // Stop on the heels of Play, before the server has made the stream.
    for (int cycle = 0; cycle < 50; ++cycle) {
        PressPlay();
        PressStop();
    }
    // And on the heels of a recording's start, as the transport calls them.
    DWORD block = GlobalDosAlloc(8006);
    if (!block) return Fail("no DOS memory");
    for (int cycle = 0; cycle < 50; ++cycle) {
        RMODE_CALL regs = {};
        regs.eax = 8000;
        regs.ecx = 8000;
        regs.es = HIWORD(block);
        CallDriver(regs, ctvoice::kInputVoice);
        CallDriver(RMODE_CALL{}, ctvoice::kStopVoice);
    }
    // A server works through the hundred makings and endings in its own
    // time (PipeWire's takes over a second); a stream left behind stays.
    int left = -1, left_recording = -1;
    double waited = 0;
    for (; waited < 10; waited += 0.25) {
        SleepSeconds(0.25);
        left = OurStreams();
        left_recording = OurStreams("source-outputs");
        if (left == 0 && left_recording == 0) break;
    }
    std::printf("50 Stops right on their Plays, 50 on their recordings: %d and %d stream(s) of ours "
                "%.2f s later\n",
                left, left_recording, waited + 0.25);
    if (left != 0 || left_recording != 0) return Fail("Stops right on their starts left streams at the server");
    double cpu_before = CpuSeconds();
    auto idle_from = Clock::now();
    SleepSeconds(idle_seconds);
    double wall = std::chrono::duration<double>(Clock::now() - idle_from).count();
    std::printf("idle for %.1f s: %.3f%% of a core\n", wall,
                100.0 * (CpuSeconds() - cpu_before) / wall);
    return 0;
}

int Latency(const char* path, double idle_seconds, int rounds) {
    platform::HeadlessHost host;
    if (!OpenMainWindow(host)) return Fail("the program's driver did not come up");
    if (!LoadImage(path)) return Fail("not a VOC file the program takes");
    corvane_test::SpeakerMonitor monitor(48000);
    if (!monitor.warm_up()) return Fail("parec delivers nothing from speaker.monitor");
    auto time_play = [&](const char* when) -> std::optional<double> {
        monitor.arm();
        auto pressed = Clock::now();
        PressPlay();
        double call_ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        if (DriverStatus() == 0) return std::nullopt;
        auto heard = monitor.wait_heard(2.0);
        if (!heard) return std::nullopt;
        double ms = std::chrono::duration<double, std::milli>(heard->at - pressed).count();
        std::printf("%-28s Play to the speaker %6.2f ms (the call itself %.2f ms)\n", when, ms,
                    call_ms);
        return ms;
    };
    std::vector<double> after_idle, after_stop, at_once_after_stop;
    for (int round = 0; round < rounds; ++round) {
        SleepSeconds(idle_seconds);
        std::optional<double> idle = time_play("after a long idle:");
        if (!idle) return Fail("nothing reached the speaker after idle");
        after_idle.push_back(*idle);
        SleepSeconds(0.3);
        PressStop();
        SleepSeconds(0.05);
        std::optional<double> stopped = time_play("50 ms after a Stop:");
        if (!stopped) return Fail("nothing reached the speaker after Stop");
        after_stop.push_back(*stopped);
        SleepSeconds(0.3);
        PressStop();
        // The stopped stream is still closing (about 20 ms), and Play waits
        // for it.  Only the call is timed: the stopped voice's last samples
        // still reach the monitor and cannot be told from the new one's.
        auto pressed = Clock::now();
        PressPlay();
        double call_ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        if (DriverStatus() == 0) return Fail("nothing plays");
        std::printf("%-28s the Play call %.2f ms\n", "at once after a Stop:", call_ms);
        at_once_after_stop.push_back(call_ms);
        SleepSeconds(0.3);
        PressStop();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("median over %d rounds: Play to the speaker after %.0f s idle %.2f ms, 50 ms after "
                "a Stop %.2f ms; the Play call at once after a Stop %.2f ms\n",
                rounds, idle_seconds, median(after_idle), median(after_stop),
                median(at_once_after_stop));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "play" && argc == 3) return Play(argv[2]);
    if (command == "play-stop" && argc == 3) return PlayAndStop(argv[2]);
    if (command == "record" && argc == 5)
        return Record(std::atoi(argv[2]), std::atof(argv[3]), argv[4]);
    if (command == "tone" && argc == 6)
        return CheckTone(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    if (command == "recorded" && argc == 5)
        return CheckRecorded(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    if (command == "matches" && argc == 5)
        return CheckMatches(argv[2], std::atof(argv[3]), argv[4]);
    if (command == "idle" && argc == 4) return Idle(argv[2], std::atof(argv[3]));
    if (command == "latency" && argc == 5)
        return Latency(argv[2], std::atof(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "usage: see the comment at the top of sound_probe.cpp\n");
    return 2;
}
