// The user's input, as hosts report it, turned into the messages Windows
// would send.  Each call posts (input never runs the program from inside
// a host's event handling); the program meets the messages in its own
// loop.  A call returns false, and posts nothing, when the target cannot
// take input now: gone, hidden or disabled, or its top-level window
// disabled (a modal box is open).  Main thread only.
#pragma once

#include "win16/types.h"

namespace platform {

// True when the window and every ancestor are visible and enabled, and its
// top-level window is enabled: the window can take the user's input.  Every
// call here, and those of platform/dialog_input.h, ask it first.
bool accepts_input(HWND hwnd);

// A click on a button: the button tells its parent (WM_COMMAND with its
// identifier and BN_CLICKED).
bool click_button(HWND button);
// A menu item chosen on the window's menu bar: WM_COMMAND with the item's
// identifier, when the item and the popups leading to it are enabled.
bool choose_menu_item(HWND window, UINT id);
// The window's close request (title bar or system menu): WM_SYSCOMMAND
// SC_CLOSE, which the default window procedure turns into WM_CLOSE.
bool request_close(HWND window);
// A scroll bar action (SB_...; the thumb position for SB_THUMBTRACK and
// SB_THUMBPOSITION): the bar tells its parent with WM_HSCROLL or
// WM_VSCROLL.  The bar itself does not move.
bool scroll_action(HWND scroll_bar, UINT code, int thumb_position);
// The host's window now has this client size: WM_SIZE is sent, and the
// window is invalidated as its class style asks.  Runs the program.
void client_resized(HWND window, int width, int height);

}  // namespace platform
