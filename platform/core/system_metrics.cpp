// What the system tells of itself: metrics, the host's where it knows
// them, else those of a VGA screen under Windows 3.0; the colours of
// Windows 3.0's default scheme, whatever the host's desktop uses; and the
// mode flags, an enhanced-mode 386 unless a test says otherwise.

#include <array>

#include "win16/gdi.h"
#include "win16/kernel.h"
#include "window_manager.h"

namespace platform {
namespace {

DWORD win_flags = WF_PMODE | WF_CPU386 | WF_ENHANCED;

// By COLOR_ index.  The hosts draw their controls in these, so a dark
// desktop leaves the program's black text on its white dialogs.
constexpr std::array<COLORREF, COLOR_BTNTEXT + 1> kSystemColours = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
};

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

DWORD GetSysColor(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(platform::kSystemColours.size())) return 0;
    return platform::kSystemColours[static_cast<std::size_t>(nIndex)];
}

DWORD GetWinFlags() {
    return platform::win_flags;
}
