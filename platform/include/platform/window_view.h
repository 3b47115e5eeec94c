// Read-only views of the core's windows and menus, for hosts that mirror
// them and for tests.  A view is a copy: it does not follow later changes.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win16/user.h"

namespace platform {

struct WindowView {
    HWND hwnd = 0;
    HWND parent = 0;  // a top-level window's owner, 0 for none
    std::string class_name;
    std::string text;
    DWORD style = 0;
    WORD id = 0;  // a child's identifier
    HINSTANCE instance = 0;
    // A child's place in its parent's client area; a top-level window's on
    // the screen, as far as the core knows it.
    RECT rect;
    int client_width = 0;
    int client_height = 0;
    bool visible = false;  // WS_VISIBLE set (its parent may still be hidden)
    bool enabled = true;
    bool maximized = false;
    HMENU menu = 0;
    HICON icon = 0;  // the class's icon
    bool paint_pending = false;

    bool is_child() const { return (style & WS_CHILD) != 0; }
};

std::optional<WindowView> window_view(HWND hwnd);

// An entry of a system menu: the WM_SYSCOMMAND it gives (SC_MOVE,
// SC_CLOSE, ...), its text with its '&' mnemonic and, after a tab, its key,
// and whether it does anything now (else it shows greyed).
struct SystemMenuEntry {
    WPARAM command = 0;
    std::string text;
    bool enabled = true;
    friend bool operator==(const SystemMenuEntry&, const SystemMenuEntry&) = default;
};

// What a top-level window's frame offers, as its style gives it: a caption
// bar (WS_CAPTION), a system menu whose Close asks the window to close
// (WS_SYSMENU), minimise and maximise boxes (WS_MINIMIZEBOX,
// WS_MAXIMIZEBOX) and a sizing border (WS_THICKFRAME).  A frame offers
// nothing its style does not name: a dialog with a modal frame and no
// system menu has no way out but its own buttons.
struct FrameControls {
    bool caption = false;
    bool system_menu = false;
    bool close = false;  // the system menu's Close does something
    bool minimize_box = false;
    bool maximize_box = false;
    bool sizing_border = false;
    // The system menu's entries in order, as Windows 3.0 gives a window of
    // the style: Restore, Move, Size, Minimize and Maximize where the frame
    // has what they act on, then Close; a modal frame's are Move and Close.
    // Empty without a system menu.
    std::vector<SystemMenuEntry> menu;
    friend bool operator==(const FrameControls&, const FrameControls&) = default;

    // Makes Close do nothing (a box that Escape does not answer): it shows
    // greyed in the menu.
    void disable_close();
    // What a key pressed in the frame's window gives: Alt+Space opens the
    // system menu (SC_KEYMENU) where there is one, Alt+F4 asks the window
    // to close (SC_CLOSE) as the window manager's close request does,
    // whatever the menu holds; 0 for nothing.
    enum class Key { AltSpace, AltF4 };
    WPARAM command_of(Key key) const;
};
FrameControls frame_controls(DWORD style);
// In creation order.
std::vector<HWND> child_windows(HWND parent);
std::vector<HWND> top_level_windows();
// The window itself when it is top-level, else its top-level ancestor.
HWND top_level_of(HWND hwnd);

struct MenuItemView {
    std::string text;  // with its '&' mnemonic marks
    UINT id = 0;
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    HMENU popup = 0;

    bool separator() const { return (state & MF_SEPARATOR) != 0; }
    bool enabled() const { return (state & (MF_GRAYED | MF_DISABLED)) == 0; }
};
std::vector<MenuItemView> menu_items(HMENU menu);

// The picture of an icon (XPM lines), nullptr for none.
const char* const* icon_picture(HICON icon);

}  // namespace platform
