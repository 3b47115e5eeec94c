// System metrics: the host's where it knows them, else those of a VGA
// screen under Windows 3.0.

#include "window_manager.h"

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
        case SM_CYMENU:
            return 18;
        default:
            return 0;
    }
}
