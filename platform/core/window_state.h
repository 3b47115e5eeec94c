// A window's own state as the window layer changes it (window_state.cpp);
// the program's calls for place, visibility, enabling and text are in
// win16/user.h.  Main thread only.
#pragma once

#include "win16/types.h"

namespace platform {

// Sets a window's text (the default WM_SETTEXT) and tells the host.
void set_window_text(HWND hwnd, const char* text);

}  // namespace platform
