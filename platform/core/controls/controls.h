// The built-in control classes of the window layer.  Each class lives in
// its own file with its window procedure and its state; to add one, add
// its file and name it in system_classes.cpp.  Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "../window_manager.h"

namespace platform {

struct SystemClassSpec {
    const char* name = nullptr;
    WNDPROCFN proc = nullptr;
    UINT style = 0;
    int background_brush = -1;  // a stock brush, -1 for none
    std::function<std::unique_ptr<ControlState>()> make_state;
};

// Registers the built-in control classes once per window table.
void ensure_system_classes();

SystemClassSpec button_class();
SystemClassSpec scroll_bar_class();
SystemClassSpec static_class();

// The width in pixels of a text in the font the host shows controls in;
// without a host that draws, the default font's average width a
// character.  Statics lay their lines out with it, dialogs fit their
// labels.
int control_text_width(std::string_view text);

// Messages the hosts' input posts to controls (input.h), in a range of the
// system's that Windows 3.0 left unused.
constexpr UINT kButtonClickMessage = 0x03E0;   // a click on a button
constexpr UINT kScrollActionMessage = 0x03E1;  // wParam SB_ code, lParam thumb position
// A kScrollActionMessage was posted to the scroll bar: it counts among
// the bar's unanswered actions until the bar handles it.
void scroll_action_posted(HWND scroll_bar);

}  // namespace platform
