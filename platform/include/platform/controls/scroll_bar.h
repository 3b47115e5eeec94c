// The "SCROLLBAR" control as hosts and tests see it.
#pragma once

#include <optional>

#include "win16/types.h"

namespace platform {

struct ScrollBarView {
    bool vertical = false;
    int min = 0;
    int max = 0;
    int pos = 0;  // within min..max
};

// Nothing when the window is no scroll bar control.
std::optional<ScrollBarView> scroll_bar_view(HWND hwnd);

}  // namespace platform
