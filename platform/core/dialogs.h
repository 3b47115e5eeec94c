// Modal dialogs: the state of a running dialog and the focus among its
// controls.  Main thread only.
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

// Moves the focus to the next (or previous) control of the dialog that is
// a visible, enabled tab stop, wrapping round.
void move_focus(HWND dialog, bool backwards);
// The first visible, enabled tab stop of the dialog; 0 for none.
HWND first_tab_stop(HWND dialog);
// Forgets the focus when its window goes.
void forget_focus(HWND hwnd);

}  // namespace platform
