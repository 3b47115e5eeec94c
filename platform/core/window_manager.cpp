// The window table and the host: finding windows, sending messages,
// DestroyWindow, and the reset between tests.  The parts above it (making
// windows, the default procedure, message boxes, the focus) are files of
// their own that call down to this one; nothing here calls them back, so
// calls among the window layer's files never go round in a loop.

#include "window_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/device_messages.h"
#include "platform/host.h"
#include "window_events.h"

namespace platform {
namespace {

// Without a host, message boxes answer their first button and nothing waits.
class NoHost : public Host {
  public:
    void wait_for_input(std::optional<std::uint32_t>) override {}
    int message_box(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        return first_button(request.flags);
    }
};

NoHost no_host;
Host* current_host = &no_host;

}  // namespace

WindowManager& window_manager() {
    static WindowManager manager;
    return manager;
}

Window* find_window(HWND hwnd) {
    auto& windows = window_manager().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

bool chain_shown(const Window* window, DWORD forbidden) {
    // Parents of children always exist; the bound guards a corrupt table.
    for (int depth = 0; window && depth < 64; ++depth) {
        if (window->destroying || !(window->style & WS_VISIBLE) || (window->style & forbidden)) return false;
        if (!(window->style & WS_CHILD)) return true;
        window = find_window(window->parent);
    }
    return false;
}

std::string upper_ascii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void set_host(Host* h) {
    current_host = h ? h : &no_host;
}
Host* host() {
    return current_host;
}
void set_window_limit(std::size_t count) {
    window_manager().window_limit = std::min<std::size_t>(count, 0xF000);
}

void reset_windows() {
    WindowManager& m = window_manager();
    m.windows.clear();
    m.classes.clear();
    m.system_classes_registered = false;
    m.window_limit = 0xF000;
    m.posted.clear();
    forget_device_messages();
    m.quit_posted = false;
    m.quit_code = 0;
    m.depth = 0;
    // Timers, contexts, menus, the focus and modules forget theirs.
    notify_reset();
}

void notify_changed(HWND hwnd, WindowChange what) {
    if (find_window(hwnd)) host()->window_changed(hwnd, what);
}

LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
    Window* window = find_window(hwnd);
    if (!window || !window->proc) return 0;
    WindowManager& m = window_manager();
    WNDPROCFN proc = window->proc;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m.depth);
    if (m.spy) m.spy->record({hwnd, message, wParam, lParam, m.depth, posted});
    return proc(hwnd, message, wParam, lParam);
}

}  // namespace platform

using platform::find_window;
using platform::window_manager;

BOOL DestroyWindow(HWND hWnd) {
    platform::Window* window = find_window(hWnd);
    if (!window || window->destroying) return FALSE;
    window->destroying = true;
    // As in Windows, the window hears WM_DESTROY before its children do.
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    window = find_window(hWnd);
    if (!window) return TRUE;
    std::vector<HWND> children = window->children;
    for (HWND child : children) DestroyWindow(child);
    // Owned top-level windows go with their owner.
    std::vector<HWND> owned;
    for (const auto& [handle, other] : window_manager().windows)
        if (other->parent == hWnd && !(other->style & WS_CHILD)) owned.push_back(handle);
    for (HWND handle : owned) DestroyWindow(handle);
    window = find_window(hWnd);
    if (!window) return TRUE;
    if (platform::Window* parent = find_window(window->parent)) std::erase(parent->children, hWnd);
    // The parts that keep state for the window let go of it while it is
    // still in the table (window_events.h has the whole order).
    platform::notify_window_destroyed(hWnd);
    platform::host()->window_destroyed(hWnd);
    window_manager().windows.erase(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return find_window(hWnd) != nullptr;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::call_window_proc(hWnd, msg, wParam, lParam, false);
}
