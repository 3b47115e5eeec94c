// The DPMI real-mode call: decodes the escape at cs:ip and runs the native
// routine registered for it.

#include <cstring>
#include <map>

#include "platform/dos.h"
#include "platform/realmode.h"
#include "win16/dpmi.h"

namespace platform {
namespace {

std::map<std::uint16_t, RealModeRoutine>& routines() {
    static std::map<std::uint16_t, RealModeRoutine> table;
    return table;
}

}  // namespace

void register_escape(std::uint16_t number, RealModeRoutine routine) { routines()[number] = std::move(routine); }
void unregister_escape(std::uint16_t number) { routines().erase(number); }

}  // namespace platform

WORD DPMI_CallRealModeProcedure(void* lpRegisterBlock) {
    using namespace platform;
    if (!lpRegisterBlock) return 1;
    RealModeRegisters regs;
    std::memcpy(&regs, lpRegisterBlock, sizeof regs);
    std::span<std::byte> segment = dos::real_mode_segment(regs.cs);
    if (segment.size() < std::size_t{regs.ip} + kEscapeEntryBytes) return 1;
    const auto* entry = reinterpret_cast<const std::uint8_t*>(segment.data() + regs.ip);
    if (entry[0] != kEscapeOpcode[0] || entry[1] != kEscapeOpcode[1] || entry[4] != kFarReturn) return 1;
    std::uint16_t number = static_cast<std::uint16_t>(entry[2] | entry[3] << 8);
    auto it = routines().find(number);
    if (it == routines().end()) return 1;
    // A copy, so a routine may unregister itself while it runs.
    RealModeRoutine routine = it->second;
    routine(regs);
    std::memcpy(lpRegisterBlock, &regs, sizeof regs);
    return 0;
}
