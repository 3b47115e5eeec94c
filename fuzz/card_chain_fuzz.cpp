// The card's block walker on any bytes: the input is a voice chain in a
// DOS block of exactly its length, played through the real-mode call with
// driver calls between a few device periods.  A hang of the render (a walk
// that never returns) is a timeout; the status word not at 0 after Stop, a
// fault outside the block or a sanitizer report is a crash.
//
// Input: byte 0 picks the device format, byte 1 the number of steps (0..7),
// then one byte per step, then the chain, of up to 65,536 bytes.  A step's
// low three bits pick Play, Pause, Continue, Speaker (bit 3: on), Stop, a
// lost device, or only time passing; its top two bits one to four periods
// after it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "card/capturing_audio.h"
#include "card/install.h"
#include "card_machine.h"
#include "platform/dos.h"
#include "platform/realmode.h"
#include "win16.h"

namespace {

const card::OutputFormat kFormats[] = {{8000, 1}, {11025, 2}, {44100, 2}, {22050, 1}};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "card_chain_fuzz: %s\n", what);
    std::abort();
}

struct Machine {
    card_test::DosMachine dos_machine;
    card::CapturingOutput* output = nullptr;

    explicit Machine(card::OutputFormat format) {
        auto out = std::make_unique<card::CapturingOutput>(format, 64);
        auto in = std::make_unique<card::CapturingInput>(64);
        output = out.get();
        card::install_card(std::move(out), std::move(in), {});
        platform::RealModeRegisters regs{};
        if (dos_machine.call(ctvoice::kInitialise, regs) != 0 || (regs.eax & 0xFFFF) != 0)
            fail("the card did not initialise");
    }
    ~Machine() { card::uninstall_card(); }

    void call(std::uint16_t function, platform::RealModeRegisters regs = {}) {
        if (dos_machine.call(function, regs) != 0) fail("the driver's entry did not run");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const card::OutputFormat format = kFormats[data[0] % 4];
    const std::size_t steps = data[1] % 8;
    if (size < 2 + steps) return 0;
    const std::uint8_t* step = data + 2;
    const std::uint8_t* chain = step + steps;
    const std::size_t chain_bytes = size - 2 - steps;
    // Up to a whole segment: the block's end is then the segment's.
    if (chain_bytes == 0 || chain_bytes > 0x10000) return 0;

    dos::reset();
    dos::throw_on_fault();
    Machine machine(format);
    // The chain alone in a block of its length: the walk must stop at the
    // block's end, not at the segment's.
    DWORD block = GlobalDosAlloc(static_cast<DWORD>(chain_bytes));
    if (!block) fail("no DOS memory for the chain");
    _fmemcpy(MAKELP<char>(LOWORD(block), 0), chain, chain_bytes);
    platform::RealModeRegisters play{};
    play.es = HIWORD(block);
    play.edi = 0;

    machine.call(ctvoice::kOutputVoice, play);
    machine.output->run_frames(64);
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint8_t op = step[i];
        switch (op & 7) {
            case 0: machine.call(ctvoice::kOutputVoice, play); break;
            case 1: machine.call(ctvoice::kPauseVoice); break;
            case 2: machine.call(ctvoice::kContinueVoice); break;
            case 3: {
                platform::RealModeRegisters regs{};
                regs.eax = (op >> 3) & 1;
                machine.call(ctvoice::kSpeaker, regs);
                break;
            }
            case 4: machine.call(ctvoice::kStopVoice); break;
            case 5:
                // The device goes and comes back: the voice ends, the next
                // Play plays.
                machine.output->lose();
                if (machine.dos_machine.status() != 0) fail("the status word stayed set on a lost device");
                machine.output->set_available(true);
                break;
            default: break;  // only time passes
        }
        // One to four periods, so a loop that plays nothing is walked again.
        machine.output->run_frames(64 * (1 + (op >> 6)));
    }
    machine.call(ctvoice::kStopVoice);
    if (machine.dos_machine.status() != 0) fail("the status word is not 0 after Stop");
    machine.output->run_frames(64);
    GlobalDosFree(LOWORD(block));
    return 0;
}
