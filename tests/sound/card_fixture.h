// The card in a test machine: the built driver file loaded into DOS
// memory, a 64 KB block for voice chains, the card installed with
// capturing devices, and calls straight through the DPMI host.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "card/capturing_audio.h"
#include "card_machine.h"
#include "card/driver_file.h"
#include "card/install.h"
#include "platform/dos.h"
#include "platform/realmode.h"
#include "test_support.h"
#include "voc_blocks.h"
#include "win16.h"

namespace card_test {

using platform::RealModeRegisters;

inline std::vector<unsigned char> DriverFileBytes() {
    std::vector<unsigned char> bytes = BuiltDriverFile();
    EXPECT_EQ(bytes.size(), card::driver_file::kFileBytes) << CORVANE_TEST_DRIVER_FILE;
    return bytes;
}

class CardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::reset();
        dos::throw_on_fault();
        DriverFileBytes();  // checks the built file's size
        machine.emplace();
        driver_selector = machine->driver_selector;
        driver_segment = machine->driver_segment;
        voice_selector = machine->voice_selector;
        voice_segment = machine->voice_segment;
        Install();
    }
    void TearDown() override {
        card::uninstall_card();
        dos::reset();
    }

    // Puts a new card in, with devices of this format and these jumpers.
    void Install(card::OutputFormat format = {8000, 1}, card::Jumpers jumpers = {},
                 bool output_available = true, bool input_available = true) {
        auto out = std::make_unique<card::CapturingOutput>(format, 64);
        auto in = std::make_unique<card::CapturingInput>(64);
        out->set_available(output_available);
        in->set_available(input_available);
        output = out.get();
        input = in.get();
        card::install_card(std::move(out), std::move(in), jumpers);
    }

    // Calls a driver function with the registers given, as the DPMI host
    // does for the program; expects the entry to run.
    RealModeRegisters Call(std::uint16_t function, RealModeRegisters regs = {}) {
        EXPECT_EQ(machine->call(function, regs), 0) << "function " << function;
        return regs;
    }
    std::uint32_t Initialise() { return Call(ctvoice::kInitialise).eax; }
    // Initialises, naming `window` as the one the card tells of failures.
    std::uint32_t InitialiseTelling(WORD window) {
        RealModeRegisters regs{};
        regs.edx = window;
        return Call(ctvoice::kInitialise, regs).eax;
    }
    // Puts a chain at `offset` of the voice block and plays it.
    void Play(const voc::Bytes& chain, std::uint16_t offset = 26) {
        Put(chain, offset);
        RealModeRegisters regs{};
        regs.es = voice_segment;
        regs.edi = offset;
        Call(ctvoice::kOutputVoice, regs);
    }
    void Put(const voc::Bytes& bytes, std::uint16_t offset) { machine->put(bytes, offset); }
    // Loads a whole file as the program does, into a DOS block of exactly
    // its length, and plays it from the header's data offset.
    void PlayFile(const voc::Bytes& file) {
        DWORD block = GlobalDosAlloc(static_cast<DWORD>(file.size()));
        ASSERT_NE(block, 0u) << "no DOS memory for " << file.size() << " bytes";
        _fmemcpy(MAKELP<char>(LOWORD(block), 0), file.data(), file.size());
        RealModeRegisters regs{};
        regs.es = HIWORD(block);
        regs.edi = static_cast<std::uint32_t>(file[20] | file[21] << 8);
        Call(ctvoice::kOutputVoice, regs);
    }
    void Record(std::uint32_t rate_hz, std::uint32_t capacity, std::uint16_t offset = 26) {
        RealModeRegisters regs{};
        regs.eax = rate_hz;
        regs.edx = capacity >> 16;
        regs.ecx = capacity & 0xFFFF;
        regs.es = voice_segment;
        regs.edi = offset;
        Call(ctvoice::kInputVoice, regs);
    }
    void Speaker(bool on) {
        RealModeRegisters regs{};
        regs.eax = on ? 1 : 0;
        Call(ctvoice::kSpeaker, regs);
    }

    WORD Status() const { return machine->status(); }
    BYTE VoiceByte(std::uint32_t offset) const {
        return MAKELP<BYTE>(voice_selector, static_cast<WORD>(offset))[0];
    }
    void PatchDriverWord(std::size_t offset, WORD value) {
        MAKELP<WORD>(driver_selector, static_cast<WORD>(offset))[0] = value;
    }
    void PatchDriverByte(std::size_t offset, BYTE value) {
        MAKELP<BYTE>(driver_selector, static_cast<WORD>(offset))[0] = value;
    }

    // The frames played since the last look, and forgets them.
    std::vector<float> Take() {
        std::vector<float> played = output->played();
        output->clear_played();
        return played;
    }

    std::optional<DosMachine> machine;
    WORD driver_selector = 0, driver_segment = 0;
    WORD voice_selector = 0, voice_segment = 0;
    card::CapturingOutput* output = nullptr;
    card::CapturingInput* input = nullptr;
};

}  // namespace card_test
