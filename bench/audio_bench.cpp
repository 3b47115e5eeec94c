// The sound figures of the benchmark, each beside its reference taken in
// the same process on the same clock: the program's main window on the
// headless host with the system's card (its creation loads ct-voice.drv
// from the current directory through Init), a voice image as Open leaves
// it, and the buttons' commands; paplay of the same sound on the same
// server.  parec reads the speaker's monitor inside this process.  Figures,
// not a test: it fails only when nothing could be measured; a sound that
// never came or never ended is counted, not fatal.
//
//   audio_bench cpu FILE.voc FILE.wav SERVER_PID PAIRS
//       PAIRS pairs by turns: the program plays the voice to its end, paplay
//       plays the same sound; each time this process's (or paplay's) CPU
//       and the sound server's (its threads' schedstat) over the same wall
//       time, to half a second after the end
//   audio_bench latency FILE.voc FILE.wav PLAYS IDLE_SECONDS PAPLAY_PLAYS
//       Play to the voice's first loud sample at speaker.monitor: half the
//       plays after IDLE_SECONDS of quiet, half at once after a Stop;
//       paplay FILE.wav from its start to its first loud sample, spread
//       over the run
//   audio_bench tail FILE.voc TRIES
//       Stop, and Pause, pressed while a loud voice plays, to its last loud
//       sample at the monitor, TRIES of each by turns; the monitor must go
//       quiet; and whether a Stop of the paused voice lets any of it out
//   audio_bench gap FILE.voc TRIES PAUSE_MS
//       a voice of 8000 Hz noise is paused and continued PAUSE_MS later;
//       the stretch of voice before the gap and after it are found in the
//       voice by cross-correlation: the voice lost (or played twice) there.
//       First paplay plays it with known cuts, which the same measure finds
//   audio_bench memory FILE.voc PLAY_STOP_CYCLES RECORD_CYCLES
//       VmRSS (and malloc's bytes in use) after a warm-up and after
//       PLAY_STOP_CYCLES Play/Stop cycles; then after another warm-up and
//       RECORD_CYCLES of Record, Start, Stop; the program's streams the
//       server still lists after each
//   audio_bench fidelity FILE.voc FREQUENCY_HZ
//       plays the voice and captures it at 48 kHz: THD+N of the capture and
//       of the file's own samples, the played length against samples / rate
//
// Every figure is printed as "figure NAME VALUE" for the driver script.
// A spread is three figures, NAME_min, NAME_median and NAME_max, with
// NAME_count (the measurements taken) beside it.

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "card/card.h"
#include "driver/ct_voice.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/module.h"
#include "program_session.h"
#include "resources/resources.h"
#include "sound/speaker_monitor.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice/voice_image.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMonitorRateHz = 48000;
constexpr double kMs = 1000.0;
constexpr int kLoud = corvane_test::SpeakerMonitor::kLoud;
// The noise's smallest stretch of samples at 0.6 of full swing never stays
// below this for more than a couple of samples.
constexpr int kQuiet = 300;

int Fail(const char* what) {
    std::fprintf(stderr, "audio_bench: %s\n", what);
    return 1;
}

void Figure(const std::string& name, double value) {
    std::printf("figure %s %.4f\n", name.c_str(), value);
    std::fflush(stdout);
}

void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// NAME_count always; NAME_min, NAME_median and NAME_max when there is one.
void Spread(const std::string& name, const std::vector<double>& v) {
    Figure(name + "_count", static_cast<double>(v.size()));
    if (v.empty()) return;
    Figure(name + "_min", *std::min_element(v.begin(), v.end()));
    Figure(name + "_median", Median(v));
    Figure(name + "_max", *std::max_element(v.begin(), v.end()));
}

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double SecondsSince(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Waits, running the program's loop as the real host does between inputs.
void Idle(double seconds) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(seconds));
    while (Clock::now() < until) {
        while (platform::pump_one()) {
        }
        auto left = until - Clock::now();
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(2)));
    }
}

void Press(WORD id) { SendMessage(hWnd, WM_COMMAND, id, 0); }

// Until the status word falls; false when it did not within `seconds`.
// Seldom looked at: this thread's CPU counts in the figures.
bool WaitWhileBusy(double seconds, int poll_ms = 50) {
    auto from = Clock::now();
    while (DriverStatus() != 0) {
        if (SecondsSince(from) > seconds) return false;
        while (platform::pump_one()) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return true;
}

double CpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// This process's CPU, threads that have ended included.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// Another process's CPU: the time on the CPU of each of its threads.  The
// sound server's threads live as long as it does.
double ProcessCpuSeconds(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (!tasks) return -1;
    double total = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(dir + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (stat >> ns) total += ns / 1e9;
    }
    closedir(tasks);
    return total;
}

// What the program holds through malloc, every arena and the blocks it
// maps on their own, in KB: beside the resident size, it tells memory kept
// from pages only touched since.
long HeapInUseKb() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// A "Name:  N kB" line of /proc/self/status; -1 when there is none.
long StatusKb(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(status, line))
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

long ResidentKb() { return StatusKb("VmRSS"); }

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

// The 8-bit samples of a VOC file of one voice block (type 1, codec 0)
// right after the header, around 0, and their rate.
bool VoiceSamples(const std::vector<unsigned char>& file, std::vector<double>& samples,
                  double& rate_hz) {
    if (file.size() < 33 || file[26] != 1 || file[31] != 0) return false;
    std::size_t block = file[27] | file[28] << 8 | file[29] << 16;
    rate_hz = 1e6 / (256 - file[30]);
    samples.clear();
    for (std::size_t i = 32; i < 32 + block - 2 && i < file.size(); ++i)
        samples.push_back(file[i] - 128.0);
    return !samples.empty();
}

// parec on the speaker's monitor, keeping what it hears.
using Monitor = corvane_test::SpeakerMonitor;

// The program, its voice and the monitor, ready: the monitor's first block
// of an idle null sink comes late, so it runs a while before any timing.
struct Rig {
    platform::HeadlessHost host;
    std::optional<Monitor> monitor;
    std::vector<unsigned char> file;
    bool ready = false;
    explicit Rig(const char* voc, bool listen = true) {
        file = corvane_test::read_file(voc);
        if (!corvane_test::OpenProgramWithSystemCard(host, "audio_bench") ||
            !corvane_test::LoadVoiceImage(file))
            return;
        ready = true;
        if (!listen) return;
        monitor.emplace(kMonitorRateHz, true);
        ready = monitor->warm_up();
    }
};

int Cpu(const char* voc, const char* wav, pid_t server, int pairs) {
    // No monitor: its reading thread would be counted as ours.
    Rig rig(voc, false);
    if (!rig.ready) return Fail("the program or its voice did not come up");
    if (ProcessCpuSeconds(server) < 0) return Fail("the sound server's threads cannot be read");
    std::vector<double> samples;
    double rate_hz = 0;
    if (!VoiceSamples(rig.file, samples, rate_hz)) return Fail("not one 8-bit voice block");
    const double voice_s = static_cast<double>(samples.size()) / rate_hz;
    // Half a second after the sound's end still counts: what a stream costs
    // when it goes belongs to playing.
    const auto tail = std::chrono::milliseconds(500);
    struct Run {
        double own, server;  // % of a core
    };
    int ended_early = 0;
    // This thread sleeps while the voice plays, as the program's loop
    // waits, and only then looks for the word's fall: its own wakeups are
    // not the program's.
    auto program = [&]() -> std::optional<Run> {
        double server0 = ProcessCpuSeconds(server), own0 = OwnCpuSeconds();
        auto t0 = Clock::now();
        Press(ID_PLAY);
        if (DriverStatus() == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::duration<double>(voice_s - 0.2));
        // A voice whose word fell this early did not play through.
        if (DriverStatus() == 0) ++ended_early;
        if (!WaitWhileBusy(60, 5)) return std::nullopt;
        std::this_thread::sleep_for(tail);
        while (platform::pump_one()) {
        }
        double wall = SecondsSince(t0);
        return Run{100 * (OwnCpuSeconds() - own0) / wall,
                   100 * (ProcessCpuSeconds(server) - server0) / wall};
    };
    auto paplay = [&]() -> std::optional<Run> {
        double server0 = ProcessCpuSeconds(server);
        auto t0 = Clock::now();
        pid_t pid = Spawn({"paplay", wav});
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || status != 0) return std::nullopt;
        std::this_thread::sleep_for(tail);
        double wall = SecondsSince(t0);
        return Run{100 * CpuSeconds(usage) / wall, 100 * (ProcessCpuSeconds(server) - server0) / wall};
    };
    // The first Play prepares the voice and makes the first stream: once
    // per voice, not the cost of playing it.
    Press(ID_PLAY);
    Idle(1.0);
    Press(ID_STOP);
    // What the server takes with nobody playing.
    Idle(0.5);
    double server0 = ProcessCpuSeconds(server);
    auto t0 = Clock::now();
    Idle(3.0);
    Figure("cpu_server_idle_percent", 100 * (ProcessCpuSeconds(server) - server0) / SecondsSince(t0));
    std::vector<double> ratio, own, own_server, other, other_server;
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<Run> ours, theirs;
        // By turns, so a change in the machine's load falls on both alike.
        for (int k = 0; k < 2; ++k) {
            Idle(0.25);
            if ((k == 0) == (pair % 2 == 0)) {
                ours = program();
                if (!ours) return Fail("the voice did not play to its end");
            } else {
                theirs = paplay();
                if (!theirs) return Fail("paplay failed");
            }
        }
        double r = (ours->own + ours->server) / (theirs->own + theirs->server);
        Note("pair %2d: program %.3f%% + server %.3f%%, paplay %.3f%% + server %.3f%%: ratio %.3f\n",
             pair + 1, ours->own, ours->server, theirs->own, theirs->server, r);
        ratio.push_back(r);
        own.push_back(ours->own + ours->server);
        own_server.push_back(ours->server);
        other.push_back(theirs->own + theirs->server);
        other_server.push_back(theirs->server);
    }
    Spread("cpu_ratio", ratio);
    Figure("cpu_voice_ended_early", ended_early);
    Figure("cpu_program_with_server_percent", Median(own));
    Figure("cpu_server_with_program_percent", Median(own_server));
    Figure("cpu_paplay_with_server_percent", Median(other));
    Figure("cpu_server_with_paplay_percent", Median(other_server));
    return 0;
}

int Latency(const char* voc, const char* wav, int plays, double idle_seconds, int paplay_plays) {
    Rig rig(voc);
    if (!rig.ready) return Fail("the program, its voice or the monitor did not come up");
    Monitor& monitor = *rig.monitor;
    int not_heard = 0;
    // Press to the first loud sample, in ms; none when nothing came in 2 s.
    auto time_play = [&]() -> std::optional<double> {
        monitor.arm();
        auto pressed = Clock::now();
        Press(ID_PLAY);
        if (DriverStatus() == 0) return std::nullopt;
        auto heard = monitor.wait_heard(2.0);
        if (!heard) return std::nullopt;
        return MsBetween(pressed, heard->at);
    };
    auto time_paplay = [&]() -> std::optional<double> {
        monitor.arm();
        auto started = Clock::now();
        pid_t pid = Spawn({"paplay", wav});
        auto heard = monitor.wait_heard(3.0);
        waitpid(pid, nullptr, 0);
        if (!heard) return std::nullopt;
        return MsBetween(started, heard->at);
    };
    // The voice's first loud stretch is over by then: what plays at the Stop
    // is its quiet rest.
    const double before_stop_s = 0.08;
    const int rounds = (plays + 1) / 2;
    std::vector<double> after_idle, after_stop, paplay;
    for (int round = 0; round < rounds; ++round) {
        auto quiet_from = Clock::now();
        // paplay's turns are spread over the run, at the start of an idle
        // stretch, its sound long over before the program's Play.
        if (paplay_plays > 0 && (round + 1) * paplay_plays / rounds > round * paplay_plays / rounds) {
            if (auto ms = time_paplay()) {
                paplay.push_back(*ms);
            } else {
                return Fail("nothing of paplay reached the speaker");
            }
            Idle(0.3);
            quiet_from = Clock::now();
        }
        Idle(idle_seconds - SecondsSince(quiet_from));
        monitor.forget_before(monitor.count());
        auto idle = time_play();
        if (idle) after_idle.push_back(*idle); else ++not_heard;
        Idle(before_stop_s);
        Press(ID_STOP);
        if (2 * round + 1 < plays) {
            auto stopped = time_play();
            if (stopped) after_stop.push_back(*stopped); else ++not_heard;
            Idle(before_stop_s);
            Press(ID_STOP);
            Note("round %3d: after idle %s ms, at once after a Stop %s ms\n", round + 1,
                 idle ? std::to_string(*idle).c_str() : "not heard",
                 stopped ? std::to_string(*stopped).c_str() : "not heard");
        }
    }
    std::printf("paplay:");
    for (double ms : paplay) std::printf(" %.2f", ms);
    std::printf(" ms\n");
    Spread("latency_after_idle_ms", after_idle);
    Spread("latency_after_stop_ms", after_stop);
    Spread("latency_paplay_ms", paplay);
    Figure("latency_not_heard", not_heard);
    return 0;
}

// The last loud sample in [from, to), if any.
std::optional<std::size_t> LastLoud(const std::vector<std::int16_t>& s, std::size_t from,
                                    std::size_t to) {
    for (std::size_t i = std::min(to, s.size()); i > from; --i)
        if (std::abs(s[i - 1]) >= kLoud) return i - 1;
    return std::nullopt;
}

int Tail(const char* voc, int tries) {
    Rig rig(voc);
    if (!rig.ready) return Fail("the program, its voice or the monitor did not come up");
    Monitor& monitor = *rig.monitor;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> playing_s(0.15, 0.45);
    std::vector<double> stop_ms, pause_ms;
    int not_heard = 0, not_quiet = 0, sound_after_stop_of_pause = 0;
    double loudest_after_stop_ms = 0;
    const double quiet_s = 0.3;
    for (int i = 0; i < 2 * tries; ++i) {
        const bool pause = i % 2 == 1;
        const char* name = pause ? "Pause" : "Stop";
        Idle(0.2);
        monitor.forget_before(monitor.count());
        std::size_t from = monitor.arm();
        Press(ID_PLAY);
        if (DriverStatus() == 0 || !monitor.wait_heard(2.0)) {
            ++not_heard;
            Press(ID_STOP);
            continue;
        }
        Idle(playing_s(random));
        auto pressed = Clock::now();
        Press(pause ? ID_PAUSE : ID_STOP);
        // Quiet for a while after the last loud sample, or it did not end.
        std::optional<double> tail;
        auto waiting = Clock::now();
        while (SecondsSince(waiting) < 2.0) {
            Idle(0.05);
            std::vector<std::int16_t> s = monitor.samples(from);
            auto last = LastLoud(s, 0, s.size());
            if (!last) break;
            if (s.size() - *last < quiet_s * kMonitorRateHz) continue;
            tail = MsBetween(pressed, monitor.time_of(from + *last));
            break;
        }
        if (tail) {
            (pause ? pause_ms : stop_ms).push_back(*tail);
        } else {
            ++not_quiet;
            Note("try %2d: after %s the monitor was not quiet for %.0f ms within 2 s\n", i + 1, name,
                 quiet_s * kMs);
        }
        if (pause) {
            // Stopping a paused voice must not let any of it out.
            std::size_t stop_from = monitor.count();
            auto stopped = Clock::now();
            Press(ID_STOP);
            Idle(quiet_s);
            monitor.wait_until_read(Clock::now(), 1.0);
            std::vector<std::int16_t> s = monitor.samples(stop_from);
            std::size_t at = monitor.index_at(stopped);
            std::size_t skip = at > stop_from ? at - stop_from : 0;
            std::size_t loud = 0, first = s.size(), last = 0;
            for (std::size_t k = skip; k < s.size(); ++k)
                if (std::abs(s[k]) >= kLoud) ++loud, first = std::min(first, k), last = k;
            if (loud) {
                ++sound_after_stop_of_pause;
                double ms = kMs * static_cast<double>(last - first + 1) / kMonitorRateHz;
                loudest_after_stop_ms = std::max(loudest_after_stop_ms, ms);
                Note("try %2d: Stop of the paused voice let %.2f ms of it out\n", i + 1, ms);
            }
        } else {
            WaitWhileBusy(1.0, 2);
        }
        if (tail) Note("try %2d: %-5s to the last loud sample %.2f ms\n", i + 1, name, *tail);
    }
    Spread("stop_tail_ms", stop_ms);
    Spread("pause_tail_ms", pause_ms);
    Figure("tail_not_heard", not_heard);
    Figure("tail_not_quiet", not_quiet);
    Figure("stop_of_pause_sounded", sound_after_stop_of_pause);
    Figure("stop_of_pause_longest_ms", loudest_after_stop_ms);
    return 0;
}

// The voice at the monitor's rate: the 8-bit samples band-limited to their
// own Nyquist frequency (a windowed sinc), as the card's conversion does
// within a fraction of a sample.  Only the position of what matches counts.
std::vector<double> Upsample(const std::vector<double>& x, int factor) {
    const int half = 24;
    std::vector<double> out(x.size() * static_cast<std::size_t>(factor));
    for (std::size_t n = 0; n < out.size(); ++n) {
        double t = static_cast<double>(n) / factor;
        long k0 = static_cast<long>(std::floor(t));
        double sum = 0;
        for (long k = k0 - half + 1; k <= k0 + half; ++k) {
            if (k < 0 || k >= static_cast<long>(x.size())) continue;
            double d = t - static_cast<double>(k), u = d / half;
            double sinc = d == 0 ? 1 : std::sin(M_PI * d) / (M_PI * d);
            double window = 0.42 + 0.5 * std::cos(M_PI * u) + 0.08 * std::cos(2 * M_PI * u);
            sum += x[static_cast<std::size_t>(k)] * sinc * window;
        }
        out[n] = sum;
    }
    return out;
}

// Where in `reference` the window `w` matches best, among positions
// [lo, hi]: the position and its normalised correlation.
std::pair<long, double> BestMatch(const std::vector<double>& w, const std::vector<double>& reference,
                                  long lo, long hi) {
    lo = std::max(lo, 0L);
    hi = std::min(hi, static_cast<long>(reference.size() - w.size()));
    double ww = 0;
    for (double v : w) ww += v * v;
    long best = lo;
    double best_r = -2;
    for (long p = lo; p <= hi; ++p) {
        double cross = 0, rr = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            double r = reference[static_cast<std::size_t>(p) + i];
            cross += w[i] * r;
            rr += r * r;
        }
        double corr = ww > 0 && rr > 0 ? cross / std::sqrt(ww * rr) : 0;
        if (corr > best_r) best_r = corr, best = p;
    }
    return {best, best_r};
}

// A voice with a gap in it, as the monitor heard it: how much of the voice
// is missing across the gap (negative: played twice), and where the gap
// starts and ends in the capture.
struct GapFound {
    double lost_ms = 0;
    long start = 0, end = 0;
    double r_before = 0, r_after = 0;
};

std::optional<GapFound> FindGap(const std::vector<std::int16_t>& s,
                                const std::vector<double>& reference, std::string& why) {
    const long ms = kMonitorRateHz / 1000;
    const long window = 50 * ms;
    // The voice from its first to its last sound; the gap is its longest
    // quiet stretch.
    long first = -1, last = -1;
    for (long k = 0; k < static_cast<long>(s.size()); ++k)
        if (std::abs(s[static_cast<std::size_t>(k)]) >= kQuiet) {
            if (first < 0) first = k;
            last = k;
        }
    if (first < 0) {
        why = "nothing was heard";
        return std::nullopt;
    }
    GapFound gap;
    gap.start = gap.end = -1;
    long run_start = -1;
    for (long k = first; k <= last; ++k) {
        bool quiet = std::abs(s[static_cast<std::size_t>(k)]) < kQuiet;
        if (quiet && run_start < 0) run_start = k;
        if (!quiet && run_start >= 0) {
            if (k - run_start > gap.end - gap.start) gap.start = run_start, gap.end = k;
            run_start = -1;
        }
    }
    if (gap.end - gap.start < 20 * ms) {
        why = "no gap of 20 ms or more: the Pause was not heard";
        return std::nullopt;
    }
    if (gap.start - first < window + 2 * ms || last - gap.end < window + 2 * ms) {
        why = "too little voice on one side of the gap";
        return std::nullopt;
    }
    auto piece = [&](long begin) {
        return std::vector<double>(s.begin() + begin, s.begin() + begin + window);
    };
    // The reference is in 8-bit steps, the capture in 16-bit ones.
    long reference_first = 0;
    while (reference_first < static_cast<long>(reference.size()) &&
           std::fabs(reference[static_cast<std::size_t>(reference_first)]) < kQuiet / 256.0)
        ++reference_first;
    // Before the gap the voice has played on from its start; after it,
    // anything within 200 ms of where it stopped.
    long before = gap.start - ms - window, after = gap.end + ms;
    long expected = before - (first - reference_first);
    auto [at_before, r_before] =
        BestMatch(piece(before), reference, expected - 20 * ms, expected + 20 * ms);
    long offset_before = before - at_before;
    long resumed = after - offset_before - (gap.end - gap.start);
    auto [at_after, r_after] =
        BestMatch(piece(after), reference, resumed - 200 * ms, resumed + 200 * ms);
    long offset_after = after - at_after;
    gap.r_before = r_before;
    gap.r_after = r_after;
    if (r_before < 0.9 || r_after < 0.9) {
        char text[120];
        std::snprintf(text, sizeof text, "a side of the gap does not match the voice (correlation "
                      "%.3f before, %.3f after)", r_before, r_after);
        why = text;
        return std::nullopt;
    }
    // The voice's positions at the gap's two edges.
    gap.lost_ms = static_cast<double>((gap.end - offset_after) - (gap.start - offset_before)) / ms;
    return gap;
}

// A 16-bit WAV at the monitor's rate of the voice (as `reference` holds it)
// with `cut_ms` of it left out after its first half second and 300 ms of
// silence in its place (negative: repeated).  The cut is abrupt at the
// monitor's rate, as a device's pause is.
bool WriteCutVoice(const char* path, const std::vector<double>& reference, double cut_ms) {
    const long ms = kMonitorRateHz / 1000;
    const long at = 500 * ms, resume = at + std::lround(cut_ms * ms);
    std::vector<std::int16_t> samples;
    auto take = [&](long from, long to) {
        for (long i = from; i < to; ++i)
            samples.push_back(static_cast<std::int16_t>(
                std::clamp(256 * reference[static_cast<std::size_t>(i)], -32768.0, 32767.0)));
    };
    take(0, at);
    samples.insert(samples.end(), static_cast<std::size_t>(300 * ms), 0);
    take(resume, static_cast<long>(reference.size()));
    auto u32 = [](std::string& h, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [](std::string& h, std::uint16_t v) {
        h.push_back(static_cast<char>(v)), h.push_back(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(2 * samples.size());
    std::string h = "RIFF";
    u32(h, 36 + bytes);
    h += "WAVEfmt ";
    u32(h, 16), u16(h, 1), u16(h, 1), u32(h, kMonitorRateHz), u32(h, 2 * kMonitorRateHz);
    u16(h, 2), u16(h, 16);
    h += "data";
    u32(h, bytes);
    // Little-endian samples, as this machine holds them.
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool ok = std::fwrite(h.data(), 1, h.size(), out) == h.size() &&
              std::fwrite(samples.data(), 2, samples.size(), out) == samples.size();
    return std::fclose(out) == 0 && ok;
}

int Gap(const char* voc, int tries, double pause_ms) {
    Rig rig(voc);
    if (!rig.ready) return Fail("the program, its voice or the monitor did not come up");
    std::vector<double> voice;
    double rate_hz = 0;
    if (!VoiceSamples(rig.file, voice, rate_hz) || std::fabs(rate_hz - 8000) > 1)
        return Fail("the gap needs one 8-bit voice block at 8000 Hz");
    const std::vector<double> reference = Upsample(voice, kMonitorRateHz / 8000);
    Monitor& monitor = *rig.monitor;

    // The measure itself, first: paplay plays the voice with a known stretch
    // cut out, and with one repeated.
    std::vector<double> calibration_error;
    for (double cut_ms : {20.0, -10.0}) {
        if (!WriteCutVoice("cut.wav", reference, cut_ms)) return Fail("cannot write cut.wav");
        Idle(0.2);
        monitor.forget_before(monitor.count());
        std::size_t from = monitor.count();
        pid_t pid = Spawn({"paplay", "cut.wav"});
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || status != 0) return Fail("paplay failed");
        Idle(0.2);
        monitor.wait_until_read(Clock::now(), 1.0);
        std::string why;
        auto gap = FindGap(monitor.samples(from), reference, why);
        if (!gap) {
            std::fprintf(stderr, "audio_bench: in paplay's voice cut by %.0f ms: %s\n", cut_ms,
                         why.c_str());
            return Fail("the measure of the gap does not find a known cut");
        }
        Note("calibration: a cut of %.0f ms measured %.3f ms (correlation %.3f, %.3f)\n", cut_ms,
             gap->lost_ms, gap->r_before, gap->r_after);
        calibration_error.push_back(std::fabs(gap->lost_ms - cut_ms));
    }
    Figure("pause_gap_calibration_error_ms",
           *std::max_element(calibration_error.begin(), calibration_error.end()));

    std::mt19937 random(2);
    std::uniform_real_distribution<double> playing_s(0.3, 0.7);
    std::vector<double> lost_ms, pause_tail_ms, continue_ms;
    int failed = 0;
    for (int i = 0; i < tries; ++i) {
        Idle(0.2);
        monitor.forget_before(monitor.count());
        std::size_t from = monitor.count();
        Press(ID_PLAY);
        Idle(playing_s(random));
        auto paused = Clock::now();
        Press(ID_PAUSE);
        Idle(pause_ms / kMs);
        auto continued = Clock::now();
        Press(ID_PAUSE);
        Idle(0.3);
        Press(ID_STOP);
        Idle(0.1);
        monitor.wait_until_read(Clock::now(), 1.0);
        std::string why;
        auto gap = FindGap(monitor.samples(from), reference, why);
        if (!gap) {
            ++failed;
            Note("try %2d: %s\n", i + 1, why.c_str());
            continue;
        }
        double tail = MsBetween(paused, monitor.time_of(from + static_cast<std::size_t>(gap->start)));
        double back = MsBetween(continued, monitor.time_of(from + static_cast<std::size_t>(gap->end)));
        Note("try %2d: voice lost across the gap %.3f ms (correlation %.3f, %.3f); Pause to quiet "
             "%.2f ms, Continue to sound %.2f ms\n",
             i + 1, gap->lost_ms, gap->r_before, gap->r_after, tail, back);
        lost_ms.push_back(gap->lost_ms);
        pause_tail_ms.push_back(tail);
        continue_ms.push_back(back);
    }
    Spread("pause_lost_ms", lost_ms);
    Spread("pause_gap_tail_ms", pause_tail_ms);
    Spread("continue_to_sound_ms", continue_ms);
    Figure("pause_gap_failed", failed);
    return 0;
}

// The program's streams the sound server lists ("sink-inputs" or
// "source-outputs"); -1 when it cannot be asked.
int OurStreams(const char* kind) {
    std::string command = std::string("pactl list ") + kind + " 2>/dev/null";
    std::FILE* list = popen(command.c_str(), "r");
    if (!list) return -1;
    int streams = 0;
    char line[512];
    while (std::fgets(line, sizeof line, list))
        if (std::strstr(line, "application.name = \"Corvane\"")) ++streams;
    return pclose(list) == 0 ? streams : -1;
}

// What the headless host keeps of every box, drawing and change is the
// test's record, which the real host does not keep: emptied between
// cycles, so only the program's own memory counts.
void ForgetHostRecords(platform::HeadlessHost& host) {
    host.clear_changes();
    const_cast<std::vector<platform::ShownMessageBox>&>(host.message_boxes()).clear();
    for (HWND window : {hWnd, hwndbutton[0], hwndbutton[1], hwndbutton[2], hwndbutton[3],
                        hwndbutton[4], hwndscroll, hwndstatic})
        if (window) host.drawing(window).clear();
}

int Memory(const char* voc, int play_stop_cycles, int record_cycles) {
    Rig rig(voc, false);
    if (!rig.ready) return Fail("the program or its voice did not come up");
    platform::HeadlessHost& host = rig.host;
    int silent_plays = 0, unstarted_recordings = 0, unasked = 0;
    // Room for every timing up front: the figures must not count it.
    std::vector<double> play_call_ms, stop_call_ms;
    play_call_ms.reserve(static_cast<std::size_t>(play_stop_cycles) + 50);
    stop_call_ms.reserve(static_cast<std::size_t>(play_stop_cycles) + 50);
    auto play_stop = [&] {
        auto t0 = Clock::now();
        Press(ID_PLAY);
        auto t1 = Clock::now();
        if (DriverStatus() == 0) ++silent_plays;
        Idle(0.002);
        auto t2 = Clock::now();
        Press(ID_STOP);
        auto t3 = Clock::now();
        while (platform::pump_one()) {
        }
        ForgetHostRecords(host);
        play_call_ms.push_back(MsBetween(t0, t1));
        stop_call_ms.push_back(MsBetween(t2, t3));
    };
    auto record = [&] {
        // A recording not yet saved is offered for saving: not this time.
        const bool asks = !bDataSaved && bDataFileLoaded;
        if (asks) host.answer_message_boxes({IDNO});
        Press(ID_RECORD);
        if (asks && host.message_boxes().size() != 1) ++unasked;
        Press(ID_START);
        if (DriverStatus() == 0) ++unstarted_recordings;
        Idle(0.02);
        Press(ID_STOP);
        while (platform::pump_one()) {
        }
        ForgetHostRecords(host);
    };
    long heap = 0;
    auto settle = [&] {
        ForgetHostRecords(host);
        Idle(1.0);
        heap = HeapInUseKb();
        return ResidentKb();
    };
    for (int i = 0; i < 50; ++i) play_stop();
    long before = settle(), heap_before = heap, shared_before = StatusKb("RssShmem");
    auto t0 = Clock::now();
    // Where it grows on the way tells a leak (steadily) from the
    // allocator's settling (early, then flat).
    std::string on_the_way;
    for (int i = 0; i < play_stop_cycles; ++i) {
        play_stop();
        if ((i + 1) % 500 == 0 && i + 1 < play_stop_cycles)
            on_the_way += " +" + std::to_string(ResidentKb() - before) + " KB (heap +" +
                          std::to_string(HeapInUseKb() - heap_before) + ", shared +" +
                          std::to_string(StatusKb("RssShmem") - shared_before) + ") after " +
                          std::to_string(i + 1) + ";";
    }
    double per_cycle = MsBetween(t0, Clock::now()) / play_stop_cycles;
    long after = settle(), heap_after = heap;
    // The commands' own time, in the cycles measured.
    play_call_ms.erase(play_call_ms.begin(), play_call_ms.begin() + 50);
    stop_call_ms.erase(stop_call_ms.begin(), stop_call_ms.begin() + 50);
    Spread("play_call_ms", play_call_ms);
    Spread("stop_call_ms", stop_call_ms);
    // Stop drops the stream, and nothing plays now.
    const int outputs_left = OurStreams("sink-inputs");
    Note("Play/Stop: %ld KB resident (heap %ld) after the warm-up,%s %ld KB (heap %ld) after %d "
         "cycles (%.2f ms each)\n",
         before, heap_before, on_the_way.c_str(), after, heap_after, play_stop_cycles, per_cycle);
    for (int i = 0; i < 20; ++i) record();
    long record_before = settle(), record_heap_before = heap;
    t0 = Clock::now();
    for (int i = 0; i < record_cycles; ++i) record();
    double per_record = MsBetween(t0, Clock::now()) / record_cycles;
    long record_after = settle(), record_heap_after = heap;
    const int inputs_left = OurStreams("source-outputs");
    Note("Record/Start/Stop: %ld KB resident (heap %ld) after the warm-up, %ld KB (heap %ld) after "
         "%d cycles (%.2f ms each)\n",
         record_before, record_heap_before, record_after, record_heap_after, record_cycles, per_record);
    // Stop at once after Play, as a double click on the two buttons gives:
    // the stream made for the Play must go too.
    for (int i = 0; i < 50; ++i) {
        Press(ID_PLAY);
        Press(ID_STOP);
        while (platform::pump_one()) {
        }
        ForgetHostRecords(host);
    }
    Idle(2.0);
    const int outputs_now = OurStreams("sink-inputs");
    const int left_at_once = outputs_now < 0 || outputs_left < 0 ? -1 : outputs_now - outputs_left;
    Note("the program's streams at the server: %d after the Play/Stop cycles, %d after the "
         "recordings (input), %d more after 50 Stops at once after Play\n",
         outputs_left, inputs_left, left_at_once);
    Note("plays that did not start %d, recordings that did not start %d, unsaved recordings not "
         "offered for saving %d\n",
         silent_plays, unstarted_recordings, unasked);
    if (before < 0) return Fail("VmRSS cannot be read");
    Figure("memory_play_stop_growth_kb", static_cast<double>(after - before));
    Figure("memory_record_growth_kb", static_cast<double>(record_after - record_before));
    Figure("memory_play_stop_heap_growth_kb", static_cast<double>(heap_after - heap_before));
    Figure("memory_record_heap_growth_kb", static_cast<double>(record_heap_after - record_heap_before));
    Figure("memory_rss_kb", static_cast<double>(record_after));
    Figure("streams_left_after_play_stop", outputs_left);
    Figure("streams_left_after_record", inputs_left);
    Figure("streams_left_after_stop_at_once", left_at_once);
    Figure("memory_commands_failed", silent_plays + unstarted_recordings + unasked);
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
    std::vector<double> own;
    double file_rate_hz = 0;
    if (!VoiceSamples(file, own, file_rate_hz)) return Fail("not one 8-bit voice block");
    // The file's own THD+N, away from its ends as the capture's is taken.
    std::size_t trim = static_cast<std::size_t>(0.05 * file_rate_hz);
    std::vector<double> own_middle(own.begin() + trim, own.end() - trim);
    double reference_db = ThdN(own_middle, file_rate_hz, frequency_hz);

    Rig rig(voc);
    if (!rig.ready) return Fail("the program, its voice or the monitor did not come up");
    Idle(0.2);
    std::size_t from = rig.monitor->count();
    Press(ID_PLAY);
    if (DriverStatus() == 0) return Fail("nothing plays");
    if (!WaitWhileBusy(60)) return Fail("the voice did not end");
    Idle(0.5);
    std::vector<std::int16_t> raw = rig.monitor->samples(from);
    std::vector<double> capture(raw.begin(), raw.end());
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
    if (command == "cpu" && argc == 6)
        return Cpu(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (command == "latency" && argc == 7)
        return Latency(argv[2], argv[3], std::atoi(argv[4]), std::atof(argv[5]), std::atoi(argv[6]));
    if (command == "tail" && argc == 4) return Tail(argv[2], std::atoi(argv[3]));
    if (command == "gap" && argc == 5) return Gap(argv[2], std::atoi(argv[3]), std::atof(argv[4]));
    if (command == "memory" && argc == 5)
        return Memory(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "fidelity" && argc == 4) return Fidelity(argv[2], std::atof(argv[3]));
    std::fprintf(stderr, "usage: see the comment at the top of audio_bench.cpp\n");
    return 2;
}
