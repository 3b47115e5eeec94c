// The focus: the one window that takes the keyboard, and how it moves
// among a dialog's controls.  SetFocus and GetFocus (win16/dialog.h) are the
// program's calls; these are the window layer's.  Main thread only.
#pragma once

#include "win16/dialog.h"

namespace platform {

// Posted by hosts when the user put the focus into a window; the default
// procedure makes it the focus.
constexpr UINT kTakeFocusMessage = 0x03E7;

// Moves the focus to the next (or previous) control of the dialog that is
// a visible, enabled tab stop, wrapping round.
void move_focus(HWND dialog, bool backwards);
// The first visible, enabled tab stop of the dialog; 0 for none.
HWND first_tab_stop(HWND dialog);
// Forgets the focus when its window goes.
void forget_focus(HWND hwnd);

}  // namespace platform
