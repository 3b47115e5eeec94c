// What the system tells of itself: metrics, the host's where it knows
// them, else those of a VGA screen under Windows 3.0; and the mode flags,
// an enhanced-mode 386 unless a test says otherwise.

#include "win16/kernel.h"
#include "window_manager.h"

namespace platform {
namespace {

DWORD win_flags = WF_PMODE | WF_CPU386 | WF_ENHANCED;

}  // namespace

void set_win_flags(DWORD flags) {
    win_flags = flags;
}

}  // namespace platform

int GetSystemMetrics(int nIndex) {
    if (std::optional<int> known = platform::host()->system_metric(nIndex)) return *known;
    switch (nIndex) {
        case SM_CXSCREEN:
            return 640;
        case SM_CYSCREEN:
            return 480;
        case SM_CXVSCROLL:
            return 17;
        case SM_CYHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 20;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CYMENU:
            return 18;
        default:
            return 0;
    }
}

DWORD GetWinFlags() {
    return platform::win_flags;
}
