// Modal dialogs: the state of a running dialog and the keys the dialog
// manager acts on (the focus among its controls is focus.h).  Main thread
// only.
#pragma once

#include <string>

#include "window_manager.h"
#include "win16/dialog.h"

namespace platform {

constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;

struct DialogState : ControlState {
    DLGPROC procedure = nullptr;
    std::string template_name;
    bool ended = false;
    int result = 0;
};

}  // namespace platform
