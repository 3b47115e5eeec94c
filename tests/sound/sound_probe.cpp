// The real sound path, driven the way the program drives it: the card
// installed with the system's (SDL2) devices, the driver loaded by Init and
// called through CT_VOICEDriver.  And the measurements the sound test makes
// of what came out.
//
//   sound_probe play FILE.voc
//       plays the file's voice chain to its end (the status word falling)
//   sound_probe record RATE_HZ SECONDS OUT.u8
//       records until the capacity of SECONDS is full; writes the samples;
//       prints the rate at which they arrived
//   sound_probe tone CAPTURE.s16 RATE_HZ FREQUENCY_HZ SECONDS
//       checks a mono capture: one tone of that frequency (within 1%) and
//       length (within 2%)
//   sound_probe recorded FILE.u8 RATE_HZ FREQUENCY_HZ
//       checks a recording: a tone of that frequency within 1%
// Exit code 0 when all went as expected.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/shared.h"
#include "card/card.h"
#include "driver/ct_voice.h"
#include "platform/headless.h"
#include "test_support.h"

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

int Play(const char* path) {
    platform::HeadlessHost host;
    if (!LoadDriver(host)) return Fail("the card did not initialise");
    std::vector<unsigned char> file = corvane_test::read_file(path);
    if (file.size() < 27 || file.size() > 0xFFFF) return Fail("not a VOC file of one segment");
    DWORD block = GlobalDosAlloc(static_cast<DWORD>(file.size()));
    if (!block) return Fail("no DOS memory");
    _fmemcpy(MAKELP<char>(LOWORD(block), 0), file.data(), file.size());
    RMODE_CALL regs = {};
    regs.ebx = 6;
    regs.es = HIWORD(block);
    regs.edi = static_cast<DWORD>(file[20] | file[21] << 8);  // the header's data offset
    auto started = Clock::now();
    regs = CT_VOICEDriver(regs);
    if (DriverCallFailed(regs) || DriverStatus() == 0) return Fail("nothing plays");
    if (!WaitWhileBusy(60)) return Fail("the voice did not end");
    std::printf("played for %.3f s\n",
                std::chrono::duration<double>(Clock::now() - started).count());
    // What the device still holds reaches the speaker.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
    regs.ebx = 7;
    regs.eax = static_cast<DWORD>(rate_hz);
    regs.edx = capacity >> 16;
    regs.ecx = capacity & 0xFFFF;
    regs.es = HIWORD(block);
    regs.edi = 0;
    regs = CT_VOICEDriver(regs);
    if (DriverCallFailed(regs) || DriverStatus() == 0) return Fail("the recording did not start");
    // The rate is taken between the first samples' arrival and the last's.
    auto arrived = [&] {
        for (WORD i = 0; i < 16; ++i)
            if (samples[i] != 128) return true;
        return false;
    };
    while (!arrived() && DriverStatus() != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto first_arrived = Clock::now();
    if (!WaitWhileBusy(seconds + 10)) return Fail("the recording did not end");
    double elapsed = std::chrono::duration<double>(Clock::now() - first_arrived).count();
    regs = {};
    regs.ebx = 8;
    CT_VOICEDriver(regs);
    std::vector<unsigned char> recorded(capacity);
    _fmemcpy(recorded.data(), samples, capacity);
    std::FILE* out = std::fopen(out_path, "wb");
    if (!out || std::fwrite(recorded.data(), 1, recorded.size(), out) != recorded.size())
        return Fail("cannot write");
    std::fclose(out);
    // The first samples came as one device period of 256; the rest arrived
    // in `elapsed`, give or take a period.
    double rate = (capacity - 256.0) / elapsed;
    std::printf("recorded %u samples; about %.0f Hz arrived (asked %d Hz)\n", capacity, rate,
                rate_hz);
    if (std::fabs(rate - rate_hz) > 0.02 * rate_hz)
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

int CheckRecorded(const char* path, double rate_hz, double frequency_hz) {
    std::vector<unsigned char> raw = corvane_test::read_file(path);
    // Leave out the start, where the device's first period may be silence.
    std::vector<double> signal;
    for (std::size_t i = raw.size() / 4; i < raw.size(); ++i) signal.push_back(raw[i]);
    double low = 255, high = 0;
    for (double x : signal) low = std::min(low, x), high = std::max(high, x);
    if (high - low < 40) return Fail("the recording is silent");
    double frequency = Frequency(signal, rate_hz);
    std::printf("recorded a tone of %.2f Hz (expected %.2f Hz), swing %.0f\n", frequency,
                frequency_hz, high - low);
    return std::fabs(frequency - frequency_hz) <= 0.01 * frequency_hz
               ? 0
               : Fail("the recorded tone is off");
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "play" && argc == 3) return Play(argv[2]);
    if (command == "record" && argc == 5)
        return Record(std::atoi(argv[2]), std::atof(argv[3]), argv[4]);
    if (command == "tone" && argc == 6)
        return CheckTone(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    if (command == "recorded" && argc == 5)
        return CheckRecorded(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    std::fprintf(stderr, "usage: see the comment at the top of sound_probe.cpp\n");
    return 2;
}
