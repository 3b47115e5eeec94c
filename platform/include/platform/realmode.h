// Real-mode procedures on a machine without x86 emulation.  A procedure's
// entry holds an escape, like the callback opcodes of PC emulators, that
// hands the call to a native routine registered under its number:
//
//   FE 38 lo hi   escape number (lo + 256 * hi), an opcode no CPU runs
//   CB            far return
//
// Any other entry code cannot be run, and the DPMI call reports carry.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

#pragma pack(push, 1)
struct RealModeRegisters {
    std::uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    std::uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeRegisters) == 50);

constexpr std::uint8_t kEscapeOpcode[2] = {0xFE, 0x38};
constexpr std::uint8_t kFarReturn = 0xCB;
constexpr std::size_t kEscapeEntryBytes = 5;

// The native routine gets the registers as the caller loaded them and
// leaves its results in them.  Runs on the caller's (main) thread.
using RealModeRoutine = std::function<void(RealModeRegisters&)>;
void register_escape(std::uint16_t number, RealModeRoutine routine);
void unregister_escape(std::uint16_t number);

}  // namespace platform
