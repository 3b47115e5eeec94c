// What a top-level window's frame offers for its style: its boxes and the
// entries of its system menu, which every host shows as given here.

#include "platform/window_view.h"

namespace platform {

FrameControls frame_controls(DWORD style) {
    FrameControls frame;
    frame.caption = (style & WS_CAPTION) == WS_CAPTION;
    frame.system_menu = (style & WS_SYSMENU) != 0;
    frame.close = frame.system_menu;
    frame.minimize_box = (style & WS_MINIMIZEBOX) != 0;
    frame.maximize_box = (style & WS_MAXIMIZEBOX) != 0;
    frame.sizing_border = (style & WS_THICKFRAME) != 0;
    if (!frame.system_menu) return frame;
    const bool maximized = (style & WS_MAXIMIZE) != 0;
    const bool minimized = (style & WS_MINIMIZE) != 0;
    // The entries that change the window's size or state come only with
    // the boxes and border that do the same; a modal frame has none of
    // them, so Move and Close are all its menu holds.  Windows 3.0's
    // Switch To... has no task list to open here.
    if (frame.minimize_box || frame.maximize_box)
        frame.menu.push_back({SC_RESTORE, "&Restore", maximized || minimized});
    frame.menu.push_back({SC_MOVE, "&Move", !maximized});
    if (frame.sizing_border) frame.menu.push_back({SC_SIZE, "&Size", !maximized && !minimized});
    if (frame.minimize_box) frame.menu.push_back({SC_MINIMIZE, "Mi&nimize", !minimized});
    if (frame.maximize_box) frame.menu.push_back({SC_MAXIMIZE, "Ma&ximize", !maximized});
    // A separator (command 0) keeps Close apart from the window's states.
    if (frame.menu.size() > 1) frame.menu.push_back({0, "", false});
    frame.menu.push_back({SC_CLOSE, "&Close\tAlt+F4", true});
    return frame;
}

void FrameControls::disable_close() {
    close = false;
    for (SystemMenuEntry& entry : menu)
        if (entry.command == SC_CLOSE) entry.enabled = false;
}

WPARAM FrameControls::command_of(Key key) const {
    switch (key) {
        case Key::AltSpace:
            return system_menu ? SC_KEYMENU : 0;
        case Key::AltF4:
            return SC_CLOSE;
    }
    return 0;
}

}  // namespace platform
