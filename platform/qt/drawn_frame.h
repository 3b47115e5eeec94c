// A top-level window's frame drawn by the host as Windows draws a dialog's
// modal frame, with only the controls `frame` names (drawn_frame.cpp).
// Main thread only.
#pragma once

#include "platform/window_view.h"

class QWidget;

namespace platform {

// Makes `window` frameless to the window manager and draws its frame
// inside its edges (its contents margins), before it is shown.  A close
// from the system menu is the window's close().
void draw_frame(QWidget* window, const FrameControls& frame);

}  // namespace platform
