// Word of a window's end, for the parts of the core that keep state per
// window (timers, device contexts, menus, the focus) or per process
// (modules).  The window table calls no part by name: each part registers
// its listeners the first time it is used, so a part never used has nothing
// to let go of and is never linked in for clean-up alone.  Main thread only.
//
// DestroyWindow's order: WM_DESTROY to the window, its children and owned
// windows destroyed (each in this same order), then the window-destroyed
// listeners, while the window is still in the table (marked destroying) and
// the host still has it, then the host is told, then the window is erased.
// Listeners run in the order they registered, which is the order in which
// the parts were first used, so a listener must not depend on another's; it
// must not send messages or destroy windows either.
#pragma once

#include "win16/types.h"

namespace platform {

using WindowDestroyedListener = void (*)(HWND hwnd);
using ResetListener = void (*)();

// Registers a listener for as long as the process runs (a reset keeps it);
// a listener registered twice is called once.  A handful of parts listen:
// registering more than the fixed capacity is a programming error that
// stops the program.
void on_window_destroyed(WindowDestroyedListener listener);
void on_reset(ResetListener listener);

// Registers both when constructed; meant as a function-local static beside
// the part's own table, so registration happens on first use:
//   static const WindowEventsListener listening{forget_window_timers, reset_timers};
struct WindowEventsListener {
    WindowEventsListener(WindowDestroyedListener destroyed, ResetListener reset);
};

// Called by the window table: a window is going (see the order above), or
// every window and everything kept for them is being forgotten.
void notify_window_destroyed(HWND hwnd);
void notify_reset();

}  // namespace platform
