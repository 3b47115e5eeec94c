// The focus: SetFocus and GetFocus, and a dialog's tab order.  The window
// that loses the focus hears WM_KILLFOCUS before the one that gains it
// hears WM_SETFOCUS, and the host is told of both.

#include "focus.h"

#include <algorithm>
#include <vector>

#include "platform/window_view.h"
#include "window_events.h"
#include "window_manager.h"

namespace platform {
namespace {

HWND focus_window = 0;

bool can_take_focus(HWND hwnd) {
    const Window* window = find_window(hwnd);
    return window && (window->style & WS_TABSTOP) && (window->style & WS_VISIBLE) &&
           !(window->style & WS_DISABLED);
}

}  // namespace

HWND first_tab_stop(HWND dialog) {
    for (HWND child : child_windows(dialog))
        if (can_take_focus(child)) return child;
    return 0;
}

void move_focus(HWND dialog, bool backwards) {
    std::vector<HWND> stops;
    for (HWND child : child_windows(dialog))
        if (can_take_focus(child)) stops.push_back(child);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), focus_window);
    std::size_t index = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
    if (at != stops.end()) index = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    SetFocus(stops[index]);
}

void forget_focus(HWND hwnd) {
    if (focus_window == hwnd) focus_window = 0;
}

}  // namespace platform

HWND SetFocus(HWND hWnd) {
    // The focus is only ever set here: from then on it hears of its window's end.
    static const platform::WindowEventsListener listening{platform::forget_focus,
                                                          [] { platform::focus_window = 0; }};
    const HWND previous = platform::focus_window;
    if (hWnd && !IsWindow(hWnd)) return previous;
    if (hWnd == previous) return previous;
    platform::focus_window = hWnd;
    if (IsWindow(previous)) {
        SendMessage(previous, WM_KILLFOCUS, hWnd, 0);
        platform::notify_changed(previous, platform::WindowChange::Focus);
    }
    if (hWnd) {
        SendMessage(hWnd, WM_SETFOCUS, previous, 0);
        platform::notify_changed(hWnd, platform::WindowChange::Focus);
    }
    return previous;
}

HWND GetFocus() { return IsWindow(platform::focus_window) ? platform::focus_window : 0; }
