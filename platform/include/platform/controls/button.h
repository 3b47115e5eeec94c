// The "BUTTON" control as hosts and tests see it.
#pragma once

#include <optional>

#include "win16/types.h"

namespace platform {

enum class ButtonKind { Push, DefaultPush, CheckBox, AutoCheckBox, Radio, AutoRadio, GroupBox };

struct ButtonView {
    ButtonKind kind = ButtonKind::Push;
    bool checked = false;
};

// Nothing when the window is no button.
std::optional<ButtonView> button_view(HWND hwnd);

}  // namespace platform
