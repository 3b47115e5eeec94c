// The card's test machine without a test framework: the built driver file
// loaded into DOS memory, a 64 KB block for voice chains, and calls straight
// through the DPMI host.  Shared by the card's tests and its benchmark.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "card/driver_file.h"
#include "platform/realmode.h"
#include "test_support.h"
#include "voc_blocks.h"
#include "win16.h"

namespace card_test {

// The driver file the build made.
inline std::vector<unsigned char> BuiltDriverFile() {
    return corvane_test::read_file(CORVANE_TEST_DRIVER_FILE);
}

struct DosMachine {
    DosMachine() {
        std::vector<unsigned char> driver = BuiltDriverFile();
        DWORD block = GlobalDosAlloc(static_cast<DWORD>(driver.size()));
        if (!block) throw std::runtime_error("no DOS memory for the driver");
        driver_selector = LOWORD(block);
        driver_segment = HIWORD(block);
        _fmemcpy(MAKELP<char>(driver_selector, 0), driver.data(), driver.size());
        block = GlobalDosAlloc(0x10000);
        if (!block) throw std::runtime_error("no DOS memory for the voice block");
        voice_selector = LOWORD(block);
        voice_segment = HIWORD(block);
    }

    // Enters the driver with the registers given and function `function`;
    // returns the DPMI host's carry.
    WORD call(std::uint16_t function, platform::RealModeRegisters& regs) const {
        regs.ebx = function;
        regs.cs = driver_segment;
        regs.ip = 0;
        return DPMI_CallRealModeProcedure(&regs);
    }
    WORD status() const { return MAKELP<WORD>(driver_selector, ctvoice::kStatusWordOffset)[0]; }
    void put(const voc::Bytes& bytes, std::uint16_t offset) const {
        _fmemcpy(MAKELP<char>(voice_selector, offset), bytes.data(), bytes.size());
    }

    WORD driver_selector = 0, driver_segment = 0, voice_selector = 0, voice_segment = 0;
};

}  // namespace card_test
