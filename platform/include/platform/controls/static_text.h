// The "STATIC" control as hosts and tests see it.
#pragma once

#include <optional>

#include "win16/types.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

struct StaticView {
    TextAlign align = TextAlign::Left;
};

// Nothing when the window is no static control.
std::optional<StaticView> static_view(HWND hwnd);

}  // namespace platform
