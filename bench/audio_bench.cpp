// The sound figures of the benchmark, each beside its reference taken in
// the same process on the same clock: the program's main window on the
// headless host with the real card (its creation loads ct-voice.drv from
// the current directory through Init), a voice image as Open leaves it,
// the Play and Stop buttons' commands; and paplay of the same sound on the
// same server.  parec reads the speaker's monitor inside this process.
// Figures, not a test: it fails only when nothing could be measured.
//
//   audio_bench latency FILE.voc FILE.wav IDLE_SECONDS ROUNDS
//       Play to the first loud sample at speaker.monitor after IDLE_SECONDS
//       of idle and 50 ms after a Stop; paplay FILE.wav started to its
//       first loud sample, after the same idle
//   audio_bench cpu FILE.voc FILE.wav IDLE_SECONDS
//       CPU of this process while the voice plays to its end and while it
//       idles with the voice loaded; CPU of paplay playing the same sound
//   audio_bench fidelity FILE.voc FREQUENCY_HZ
//       plays the voice and captures it at 48 kHz: THD+N of the capture and
//       of the file's own samples, the played length against samples / rate
//
// Each figure is also printed as "figure NAME VALUE" for the driver script.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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
#include "program_session.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice/voice_image.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMonitorRateHz = 48000;

int Fail(const char* what) {
    std::fprintf(stderr, "audio_bench: %s\n", what);
    return 1;
}

void Figure(const char* name, double value) {
    std::printf("figure %s %.4f\n", name, value);
    std::fflush(stdout);
}

void SleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The program's main window with the system's card, as start-up makes it.
bool OpenMainWindow(platform::HeadlessHost& host) {
    return corvane_test::OpenProgramWithSystemCard(host, "audio_bench");
}

// The file as the program's voice image, as Open leaves it.
bool LoadImage(const std::vector<unsigned char>& file) {
    return corvane_test::LoadVoiceImage(file);
}

void PressPlay() { SendMessage(hWnd, WM_COMMAND, ID_PLAY, 0); }
void PressStop() { SendMessage(hWnd, WM_COMMAND, ID_STOP, 0); }

bool WaitWhileBusy(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (DriverStatus() != 0) {
        if (Clock::now() > deadline) return false;
        // Seldom: this thread's CPU counts in the figures.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

double CpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

pid_t Spawn(const std::vector<std::string>& args, int stdout_fd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        if (stdout_fd >= 0) dup2(stdout_fd, 1);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

// parec on the speaker's monitor: times the first loud sample after each
// arming, and keeps what arrives while recording.
class Monitor {
  public:
    Monitor() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = Spawn({"parec", "-d", "speaker.monitor", "--raw", "--format=s16le", "--channels=1",
                      "--rate=" + std::to_string(kMonitorRateHz), "--latency-msec=1"},
                     fds[1]);
        close(fds[1]);
        fd_ = fds[0];
        if (pid_ > 0) thread_ = std::thread([this] { read(); });
    }
    ~Monitor() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool running() const { return frames_.load() > 0; }
    void arm() {
        heard_.store(false);
        quiet_ = 0;
        armed_.store(true);
    }
    std::optional<Clock::time_point> wait_heard(double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!heard_.load()) {
            if (Clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return heard_at_;
    }
    void record(bool on) {
        std::lock_guard lock(mutex_);
        if (on) recorded_.clear();
        recording_ = on;
    }
    std::vector<double> recorded() {
        std::lock_guard lock(mutex_);
        return recorded_;
    }

  private:
    void read() {
        std::vector<std::int16_t> chunk(64);
        while (true) {
            ssize_t bytes = ::read(fd_, chunk.data(), chunk.size() * 2);
            auto now = Clock::now();
            if (bytes <= 0) return;
            std::size_t samples = static_cast<std::size_t>(bytes) / 2;
            frames_.fetch_add(samples);
            {
                std::lock_guard lock(mutex_);
                if (recording_) recorded_.insert(recorded_.end(), chunk.begin(), chunk.begin() + samples);
            }
            if (!armed_.load()) continue;
            for (std::size_t i = 0; i < samples; ++i) {
                // What a stopped voice still sends does not count: the new
                // sound comes after a millisecond of quiet.
                if (std::abs(chunk[i]) < 3000) {
                    ++quiet_;
                    continue;
                }
                if (quiet_ < kMonitorRateHz / 1000) {
                    quiet_ = 0;
                    continue;
                }
                heard_at_ = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                      static_cast<double>(samples - 1 - i) / kMonitorRateHz));
                armed_.store(false);
                heard_.store(true);
                break;
            }
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> armed_{false}, heard_{false};
    std::atomic<std::size_t> frames_{0};
    std::size_t quiet_ = 0;
    Clock::time_point heard_at_;
    std::mutex mutex_;
    bool recording_ = false;
    std::vector<double> recorded_;
};

// The program and the monitor, ready: the monitor's first block of an
// idle null sink comes late, so it runs a while before any timing.
struct Rig {
    platform::HeadlessHost host;
    std::optional<Monitor> monitor;
    bool ready = false;
    explicit Rig(const char* voc, bool listen = true) {
        std::vector<unsigned char> file = corvane_test::read_file(voc);
        if (!OpenMainWindow(host) || !LoadImage(file)) return;
        ready = true;
        if (!listen) return;
        monitor.emplace();
        SleepSeconds(3.0);
        ready = monitor->running();
    }
};

int Latency(const char* voc, const char* wav, double idle_seconds, int rounds) {
    Rig rig(voc);
    if (!rig.ready) return Fail("the program, its voice or the monitor did not come up");
    Monitor& monitor = *rig.monitor;
    auto time_play = [&]() -> std::optional<double> {
        monitor.arm();
        auto pressed = Clock::now();
        PressPlay();
        if (DriverStatus() == 0) return std::nullopt;
        auto heard = monitor.wait_heard(2.0);
        if (!heard) return std::nullopt;
        return std::chrono::duration<double, std::milli>(*heard - pressed).count();
    };
    auto time_paplay = [&]() -> std::optional<double> {
        monitor.arm();
        auto started = Clock::now();
        pid_t pid = Spawn({"paplay", wav});
        auto heard = monitor.wait_heard(3.0);
        waitpid(pid, nullptr, 0);
        if (!heard) return std::nullopt;
        return std::chrono::duration<double, std::milli>(*heard - started).count();
    };
    std::vector<double> after_idle, after_stop, paplay;
    for (int round = 0; round < rounds; ++round) {
        SleepSeconds(idle_seconds);
        auto idle = time_play();
        if (!idle) return Fail("nothing reached the speaker after idle");
        SleepSeconds(0.3);
        PressStop();
        SleepSeconds(0.05);
        auto stopped = time_play();
        if (!stopped) return Fail("nothing reached the speaker after Stop");
        SleepSeconds(0.3);
        PressStop();
        SleepSeconds(idle_seconds);
        auto other = time_paplay();
        if (!other) return Fail("nothing of paplay reached the speaker");
        std::printf("round %d: after idle %6.2f ms, 50 ms after Stop %6.2f ms, paplay %6.2f ms\n",
                    round + 1, *idle, *stopped, *other);
        after_idle.push_back(*idle);
        after_stop.push_back(*stopped);
        paplay.push_back(*other);
    }
    Figure("latency_after_idle_ms", Median(after_idle));
    Figure("latency_after_stop_ms", Median(after_stop));
    Figure("latency_paplay_ms", Median(paplay));
    return 0;
}

int Cpu(const char* voc, const char* wav, double idle_seconds) {
    // No monitor: its reading thread would be counted as ours.
    Rig rig(voc, false);
    if (!rig.ready) return Fail("the program or its voice did not come up");
    double cpu = OwnCpuSeconds();
    auto started = Clock::now();
    PressPlay();
    if (DriverStatus() == 0) return Fail("nothing plays");
    if (!WaitWhileBusy(60)) return Fail("the voice did not end");
    double wall = std::chrono::duration<double>(Clock::now() - started).count();
    double playing = 100.0 * (OwnCpuSeconds() - cpu) / wall;
    std::printf("played %.2f s: %.3f%% of a core\n", wall, playing);
    // The stream closes on the card's thread after the end.
    SleepSeconds(1.0);
    cpu = OwnCpuSeconds();
    started = Clock::now();
    SleepSeconds(idle_seconds);
    wall = std::chrono::duration<double>(Clock::now() - started).count();
    double idle = 100.0 * (OwnCpuSeconds() - cpu) / wall;
    std::printf("idle %.1f s with the voice loaded: %.3f%% of a core\n", wall, idle);

    started = Clock::now();
    pid_t pid = Spawn({"paplay", wav});
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || status != 0) return Fail("paplay failed");
    wall = std::chrono::duration<double>(Clock::now() - started).count();
    double other = 100.0 * CpuSeconds(usage) / wall;
    std::printf("paplay played %.2f s: %.3f%% of a core\n", wall, other);
    Figure("cpu_playing_percent", playing);
    Figure("cpu_idle_percent", idle);
    Figure("cpu_paplay_percent", other);
    return 0;
}

// THD+N of a tone in dB: everything but the best-fitting sine (and the
// mean) against that sine.  The frequency is searched near the nominal one,
// since the capture's clock and the file's rate differ a little.
double ThdN(const std::vector<double>& x, double rate_hz, double frequency_hz) {
    auto residual_for = [&](double f, double* signal_energy) {
        // Least squares for a cos + b sin + c.
        double w = 2 * M_PI * f / rate_hz;
        double scc = 0, sss = 0, ssc = 0, sc = 0, ss = 0, s1 = 0, xc = 0, xs = 0, x1 = 0;
        for (std::size_t n = 0; n < x.size(); ++n) {
            double c = std::cos(w * n), s = std::sin(w * n);
            scc += c * c, sss += s * s, ssc += s * c, sc += c, ss += s, s1 += 1;
            xc += x[n] * c, xs += x[n] * s, x1 += x[n];
        }
        // Solve the 3 x 3 normal equations by Cramer's rule.
        double m[3][3] = {{scc, ssc, sc}, {ssc, sss, ss}, {sc, ss, s1}}, r[3] = {xc, xs, x1};
        auto det = [](double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        double d = det(m), k[3];
        for (int j = 0; j < 3; ++j) {
            double t[3][3];
            std::memcpy(t, m, sizeof m);
            for (int i = 0; i < 3; ++i) t[i][j] = r[i];
            k[j] = det(t) / d;
        }
        double residual = 0, sine = 0;
        for (std::size_t n = 0; n < x.size(); ++n) {
            double fit = k[0] * std::cos(w * n) + k[1] * std::sin(w * n);
            double e = x[n] - fit - k[2];
            residual += e * e, sine += fit * fit;
        }
        if (signal_energy) *signal_energy = sine;
        return residual;
    };
    // Golden-section search within 0.5% of the nominal frequency.
    double lo = frequency_hz * 0.995, hi = frequency_hz * 1.005;
    for (int i = 0; i < 60; ++i) {
        double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
        if (residual_for(a, nullptr) < residual_for(b, nullptr)) hi = b; else lo = a;
    }
    double sine = 0, residual = residual_for((lo + hi) / 2, &sine);
    return 10 * std::log10(residual / sine);
}

int Fidelity(const char* voc, double frequency_hz) {
    std::vector<unsigned char> file = corvane_test::read_file(voc);
    // One voice block of 8-bit samples (type 1, codec 0) right after the
    // header: its rate from the time constant.
    if (file.size() < 33 || file[26] != 1 || file[31] != 0) return Fail("not one 8-bit voice block");
    std::size_t block = file[27] | file[28] << 8 | file[29] << 16;
    double file_rate_hz = 1e6 / (256 - file[30]);
    std::vector<double> own;
    for (std::size_t i = 32; i < 32 + block - 2 && i < file.size(); ++i) own.push_back(file[i] - 128.0);
    // The file's own THD+N, away from its ends as the capture's is taken.
    std::size_t trim = static_cast<std::size_t>(0.05 * file_rate_hz);
    std::vector<double> own_middle(own.begin() + trim, own.end() - trim);
    double reference_db = ThdN(own_middle, file_rate_hz, frequency_hz);

    Rig rig(voc);
    if (!rig.ready) return Fail("the program, its voice or the monitor did not come up");
    rig.monitor->record(true);
    SleepSeconds(0.2);
    PressPlay();
    if (DriverStatus() == 0) return Fail("nothing plays");
    if (!WaitWhileBusy(60)) return Fail("the voice did not end");
    SleepSeconds(0.5);
    std::vector<double> capture = rig.monitor->recorded();
    rig.monitor->record(false);
    double peak = 0;
    for (double v : capture) peak = std::max(peak, std::fabs(v));
    if (peak < 1000) return Fail("the capture is silent");
    // The tone runs from the first to the last sample above a fifth of its
    // peak: within a quarter period of its true ends.
    std::size_t begin = 0, end = capture.size();
    while (std::fabs(capture[begin]) < 0.2 * peak) ++begin;
    while (std::fabs(capture[end - 1]) < 0.2 * peak) --end;
    double played_s = static_cast<double>(end - begin) / kMonitorRateHz;
    double nominal_s = static_cast<double>(own.size()) / file_rate_hz;
    std::size_t capture_trim = static_cast<std::size_t>(0.05 * kMonitorRateHz);
    std::vector<double> middle(capture.begin() + begin + capture_trim, capture.begin() + end - capture_trim);
    double played_db = ThdN(middle, kMonitorRateHz, frequency_hz);
    std::printf("THD+N: played %.2f dB, the file's own samples %.2f dB; played %.5f s of %zu samples "
                "at %.2f Hz = %.5f s\n",
                played_db, reference_db, played_s, own.size(), file_rate_hz, nominal_s);
    Figure("thdn_played_db", played_db);
    Figure("thdn_file_db", reference_db);
    Figure("duration_error_percent", 100.0 * (played_s - nominal_s) / nominal_s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "latency" && argc == 6)
        return Latency(argv[2], argv[3], std::atof(argv[4]), std::atoi(argv[5]));
    if (command == "cpu" && argc == 5) return Cpu(argv[2], argv[3], std::atof(argv[4]));
    if (command == "fidelity" && argc == 4) return Fidelity(argv[2], std::atof(argv[3]));
    std::fprintf(stderr, "usage: see the comment at the top of audio_bench.cpp\n");
    return 2;
}
