// The window layer's side of painting (painting.cpp): update regions the
// core itself invalidates, and which window the message loop paints next.
// Main thread only.
#pragma once

#include "win16/types.h"

namespace platform {

// Paint bookkeeping: the first window, in creation order, that waits for
// WM_PAINT; 0 for none.
HWND next_window_to_paint();
void invalidate_all(HWND hwnd, bool erase);

}  // namespace platform
