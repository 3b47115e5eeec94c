// Device contexts of the window layer: a handle, the window whose client
// area it draws on, its clip, current position and colours.  Main thread
// only.
#pragma once

#include "platform/surface.h"
#include "win16/gdi.h"

namespace platform {

// Opens a context on the window's surface; 0 when the window does not
// exist or too many contexts are open.  A paint's context is clipped to
// `clip`.
HDC open_context(HWND hwnd, const Clip& clip, bool paint);
// Closes a context; false when it was not open.
bool close_context(HDC hdc);
// The window the context draws on, 0 for none.
HWND context_window(HDC hdc);

}  // namespace platform
