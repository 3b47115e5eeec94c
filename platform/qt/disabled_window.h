// A top-level window while the core has it disabled (its modal dialog or
// message box is open, or the program disabled it), as Windows 3.0 shows
// one: drawn as it was, not greyed, but taking no input and no
// activation: a click on it is refused and the modal window over it keeps
// the activation and the keyboard.  Main thread only.
#pragma once

#include "win16/types.h"

class QWidget;

namespace platform {

// Makes `frame`, the frame of the core's top-level window `hwnd`, refuse
// input and activation whenever the core has the window disabled.  The
// guard goes with the frame.
void guard_disabled_window(QWidget* frame, HWND hwnd);

}  // namespace platform
