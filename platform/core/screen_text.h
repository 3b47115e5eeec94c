// The core's record of the text drawn into each window (see
// platform/screen_text.h), kept by the drawing calls.  Main thread only.
#pragma once

#include <string_view>

#include "platform/surface.h"
#include "win16/user.h"

namespace platform {

// Text drawn at (x, y) in a cell of width × height, inside `clip` when
// given; an opaque text first covers what was under its cell.
void record_text(HWND hwnd, int x, int y, int width, int height, std::string_view text,
                 bool opaque, const Clip& clip);
// A fill of `rect` (within `clip`) covers the text under it.
void cover_text(HWND hwnd, const RECT& rect, const Clip& clip);
// The window's client area has a new size: the text outside it is gone.
void client_area_resized(HWND hwnd, int width, int height);
// A drawing context on the window closed: the host hears of what changed.
void screen_text_settled(HWND hwnd);
// A child's text changed: its parent's lines may show it.
void child_text_changed(HWND hwnd);

}  // namespace platform
