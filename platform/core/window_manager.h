// The core's window table, shared by the files of the window layer.  Not
// seen by the program.  Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/spy.h"
#include "win16/user.h"

namespace platform {

// The own state of a control class (scroll range, ...), kept in the
// window's record.  Each control class derives its own.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowClass {
    WNDCLASS info;
    std::string name;
    std::string menu_name;
    bool system = false;  // one of the built-in control classes
    // For control classes: makes a new window's state.
    std::function<std::unique_ptr<ControlState>()> make_state;
};

// The part of the client area waiting for WM_PAINT.
struct UpdateRegion {
    bool pending = false;
    bool erase = false;
    RECT rect;  // the bounding box of everything invalidated
};

struct Window {
    HWND hwnd = 0;
    const WindowClass* window_class = nullptr;
    WNDPROCFN proc = nullptr;
    HWND parent = 0;  // for a top-level window: its owner
    WORD id = 0;
    DWORD style = 0;
    HINSTANCE instance = 0;
    std::string text;
    // A child: in its parent's client coordinates; a top-level window: on
    // the screen.
    int x = 0, y = 0, width = 0, height = 0;
    int client_width = 0, client_height = 0;
    bool maximized = false;
    bool shown_once = false;
    HMENU menu = 0;  // a top-level window's menu bar
    UpdateRegion update;
    bool destroying = false;
    std::vector<HWND> children;
    std::unique_ptr<ControlState> control;
};

struct WindowManager {
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by upper-cased name
    bool system_classes_registered = false;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::size_t window_limit = 0xF000;
    std::deque<MSG> posted;
    bool quit_posted = false;
    int quit_code = 0;
    HWND next_handle = 0x0100;
    MessageSpy* spy = nullptr;
    int depth = 0;  // window procedures running, nested
};

WindowManager& window_manager();
Window* find_window(HWND hwnd);
std::string upper_ascii(std::string text);

// The control state of a window of a control class, or nullptr.
template <class State>
State* control_state(HWND hwnd) {
    Window* window = find_window(hwnd);
    return window ? dynamic_cast<State*>(window->control.get()) : nullptr;
}

// Tells the host, when the window still exists.
void notify_changed(HWND hwnd, WindowChange what);

// Calls the window's procedure, as SendMessage and DispatchMessage do.
LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted);

// True when the window and every ancestor up to its top-level window are
// visible, not being destroyed, and have none of the `forbidden` style
// bits.
bool chain_shown(const Window* window, DWORD forbidden = 0);

}  // namespace platform
