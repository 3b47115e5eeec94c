// How fast the card renders a voice to the device's rate: Play (the walk,
// the decoding, the conversion to 48 kHz) and the output callback until
// the voice ends, for a 64 KB chain.  The "x_realtime" counter is seconds
// of voice rendered per second of CPU on one core.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "card/audio_device.h"
#include "card/driver_file.h"
#include "card/install.h"
#include "card_machine.h"
#include "platform/dos.h"
#include "platform/realmode.h"
#include "test_support.h"
#include "voc_blocks.h"
#include "win16.h"

namespace {

using namespace voc;

// Pulls periods as fast as the card fills them.
class FastOutput final : public card::AudioOutput {
  public:
    bool open(card::OutputCallbacks callbacks) override {
        callbacks_ = std::move(callbacks);
        return open_ = true;
    }
    void close() override { open_ = false; }
    bool is_open() const override { return open_; }
    card::OutputFormat format() const override { return {48000, 2}; }
    bool start() override { return true; }
    void stop() override {}
    void set_paused(bool) override {}
    // One period; the voice's last one is heard at once.
    void period() {
        if (!callbacks_.render(std::span<float>(buffer_.data(), buffer_.size())).more)
            callbacks_.played_out();
    }

  private:
    card::OutputCallbacks callbacks_;
    std::vector<float> buffer_ = std::vector<float>(256 * 2);
    bool open_ = false;
};

// The card at the benchmark's device: fast periods, no microphone.
struct Machine : card_test::DosMachine {
    Machine() {
        auto out = std::make_unique<FastOutput>();
        output = out.get();
        card::install_card(std::move(out), nullptr, {});
        call(ctvoice::kInitialise);
    }
    ~Machine() {
        card::uninstall_card();
        dos::reset();
    }
    std::uint32_t call(std::uint16_t function, std::uint16_t es = 0, std::uint16_t di = 0) {
        platform::RealModeRegisters regs{};
        regs.es = es;
        regs.edi = di;
        DosMachine::call(function, regs);
        return regs.eax;
    }
    void put(const Bytes& chain) { DosMachine::put(chain, 0); }

    FastOutput* output = nullptr;
};

Bytes Noise(std::size_t n) {
    Bytes bytes(n);
    std::uint32_t state = 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Plays the chain at the start of the voice block to its end, again and
// again.
void Render(benchmark::State& state, const Bytes& chain, double seconds_of_voice) {
    Machine machine;
    machine.put(chain);
    for (auto _ : state) {
        machine.call(ctvoice::kOutputVoice, machine.voice_segment, 0);
        while (machine.status() != 0) machine.output->period();
    }
    state.counters["x_realtime"] = benchmark::Counter(
        seconds_of_voice * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

constexpr std::size_t kPayload = 0x10000 - 16;

void EightBit(benchmark::State& state) {
    Render(state, Voice(131, 0, Noise(kPayload)) + Terminator(), kPayload / 8000.0);
}
void Adpcm4(benchmark::State& state) {
    Render(state, Voice(131, 1, Noise(kPayload)) + Terminator(),
           (1 + 2.0 * (kPayload - 1)) / 8000.0);
}
void Adpcm2(benchmark::State& state) {
    Render(state, Voice(131, 3, Noise(kPayload)) + Terminator(),
           (1 + 4.0 * (kPayload - 1)) / 8000.0);
}
void EightBit22k(benchmark::State& state) {
    // 22,222 Hz, the fastest rate a time constant reaches in the program.
    Render(state, Voice(211, 0, Noise(kPayload)) + Terminator(), kPayload / 22222.0);
}
void EightBitAtDeviceRate(benchmark::State& state) {
    Render(state, Type9(48000, 8, 1, 0, Noise(kPayload - 12)) + Terminator(),
           (kPayload - 12) / 48000.0);
}
void ManyRates(benchmark::State& state) {
    // Blocks of 1 KB at four rates in turn.
    Bytes chain;
    double seconds = 0;
    const std::uint8_t tcs[] = {131, 156, 165, 211};
    for (int i = 0; chain.size() + 1030 < kPayload; ++i) {
        std::uint8_t tc = tcs[i % 4];
        chain = chain + Voice(tc, 0, Noise(1024));
        seconds += 1024.0 / (1000000 / (256 - tc));
    }
    Render(state, chain + Terminator(), seconds);
}

void TinyBlocks(benchmark::State& state) {
    // A hostile chain: one sample a block, at two rates in turn.
    Bytes chain;
    double seconds = 0;
    for (int i = 0; chain.size() + 8 < kPayload; ++i) {
        chain = chain + Voice(i % 2 ? 156 : 131, 0, {static_cast<std::uint8_t>(i)});
        seconds += i % 2 ? 1 / 10000.0 : 1 / 8000.0;
    }
    Render(state, chain + Terminator(), seconds);
}

BENCHMARK(EightBit)->Unit(benchmark::kMillisecond);
BENCHMARK(Adpcm4)->Unit(benchmark::kMillisecond);
BENCHMARK(Adpcm2)->Unit(benchmark::kMillisecond);
BENCHMARK(EightBit22k)->Unit(benchmark::kMillisecond);
BENCHMARK(EightBitAtDeviceRate)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRates)->Unit(benchmark::kMillisecond);
BENCHMARK(TinyBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
