// A window's place, size, visibility, enabled state and text.

#include "window_state.h"

#include <algorithm>
#include <cstring>

#include "painting.h"
#include "screen_text.h"
#include "platform/input.h"
#include "string_params.h"
#include "win16/dialog.h"
#include "window_manager.h"

namespace platform {
namespace {

// Invalidates what a change of client size asks for: everything when the
// class redraws on that change (CS_HREDRAW, CS_VREDRAW), else the newly
// uncovered strips.
void invalidate_after_resize(Window* window, int old_width, int old_height) {
    // The window already holds its new client size here, so the caller passes the old one to
    // compare with. A side that shrinks adds no strip.
    const UINT class_style = window->window_class->info.style;
    const bool width_changed = window->client_width != old_width;
    const bool height_changed = window->client_height != old_height;
    if ((width_changed && (class_style & CS_HREDRAW)) ||
        (height_changed && (class_style & CS_VREDRAW))) {
        invalidate_all(window->hwnd, true);
        return;
    }
    // Growing from 100x50 to 120x60 invalidates {100, 0, 120, 60} and then {0, 50, 120, 60}; the
    // two strips share the new corner.
    if (window->client_width > old_width) {
        RECT strip{old_width, 0, window->client_width, window->client_height};
        InvalidateRect(window->hwnd, &strip, TRUE);
    }
    if (window->client_height > old_height) {
        RECT strip{0, old_height, window->client_width, window->client_height};
        InvalidateRect(window->hwnd, &strip, TRUE);
    }
}

// The new size is stored before anything is invalidated or sent, so a procedure that calls
// GetClientRect during WM_SIZE reads it. WM_SIZE goes last because the procedure may destroy the
// window, and `window` must not be used after that.
void set_client_size(HWND hwnd, int width, int height, WPARAM size_type) {
    Window* window = find_window(hwnd);
    if (!window) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Compared after clamping, so -5 counts as 0. An unchanged size causes no repaint and no
    // WM_SIZE.
    if (width == window->client_width && height == window->client_height) return;
    const int old_width = window->client_width;
    const int old_height = window->client_height;
    window->client_width = width;
    window->client_height = height;
    // A child's outer and client sizes are kept equal; a top-level window's outer size is left as
    // it was.
    if (window->style & WS_CHILD) {
        window->width = width;
        window->height = height;
    }
    client_area_resized(hwnd, width, height);
    invalidate_after_resize(window, old_width, old_height);
    // Width goes in the low word and height in the high one: 640x480 gives 0x01E00280.
    SendMessage(hwnd, WM_SIZE, size_type,
                MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height)));
}

}  // namespace

// The host is notified even when the size stayed the same. notify_changed looks the handle up
// again, so a window destroyed during WM_SIZE is not reported.
void client_resized(HWND window, int width, int height) {
    Window* w = find_window(window);
    if (!w) return;
    set_client_size(window, width, height, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    notify_changed(window, WindowChange::Geometry);
}

}  // namespace platform

using platform::find_window;

// Returns whether the window was visible before, not whether the call worked. The messages and the
// host call below may end the window, so the pointer is looked up again before its next use.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    platform::Window* window = find_window(hWnd);
    if (!window) return FALSE;
    const bool was_visible = (window->style & WS_VISIBLE) != 0;
    const bool show = nCmdShow != SW_HIDE;
    // Sent before the style bit changes, so IsWindowVisible still gives the old answer inside the
    // procedure. CreateWindow clears WS_VISIBLE before calling here, which makes the first showing
    // count as a change.
    if (show != was_visible) SendMessage(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    window = find_window(hWnd);
    if (!window) return was_visible;
    if (show)
        window->style |= WS_VISIBLE;
    else
        window->style &= ~WS_VISIBLE;
    if (window->style & WS_CHILD) {
        if (show && !was_visible) platform::invalidate_all(hWnd, true);
        if (show != was_visible) platform::notify_changed(hWnd, platform::WindowChange::Visibility);
        return was_visible;
    }
    // Other commands, SW_HIDE among them, leave the flag alone, so a maximized window stays marked
    // as such while hidden.
    if (nCmdShow == SW_SHOWMAXIMIZED)
        window->maximized = true;
    else if (nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE)
        window->maximized = false;
    const platform::Size before{window->client_width, window->client_height};
    // The host answers with the client size that results from the command; if it differs from
    // `before`, set_client_size turns it into a WM_SIZE.
    const platform::Size after = platform::host()->show_top_level(hWnd, nCmdShow, before);
    window = find_window(hWnd);
    if (!window) return was_visible;
    window->shown_once = window->shown_once || show;
    platform::set_client_size(hWnd, after.width, after.height,
                              window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    // A window shown for the first time, or again, paints all of itself.
    if (show && !was_visible) platform::invalidate_all(hWnd, true);
    platform::notify_changed(hWnd,
                             platform::WindowChange::Visibility | platform::WindowChange::Geometry);
    return was_visible;
}

void MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    platform::Window* window = find_window(hWnd);
    if (!window) return;
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    // Both flags are worked out before the fields are overwritten, because they decide which
    // messages go out at the end.
    const bool moved = x != window->x || y != window->y;
    const bool resized = nWidth != window->width || nHeight != window->height;
    if (!moved && !resized) return;
    window->x = x;
    window->y = y;
    window->width = nWidth;
    window->height = nHeight;
    if (window->style & WS_CHILD) {
        window->client_width = nWidth;
        window->client_height = nHeight;
        platform::client_area_resized(hWnd, nWidth, nHeight);
    }
    if (bRepaint) platform::invalidate_all(hWnd, true);
    platform::notify_changed(hWnd, platform::WindowChange::Geometry);
    // From here on just the handle and the arguments are used. If WM_MOVE destroys the window, the
    // WM_SIZE below finds no window and does nothing.
    if (moved) SendMessage(hWnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
    if (resized)
        SendMessage(hWnd, WM_SIZE, SIZE_RESTORED,
                    MAKELONG(static_cast<WORD>(nWidth), static_cast<WORD>(nHeight)));
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    platform::Window* window = find_window(hWnd);
    if (!window) return FALSE;
    const bool was_disabled = (window->style & WS_DISABLED) != 0;
    // `!bEnable` reduces a nonzero value to false, so enabling an enabled window compares false
    // with false and returns without a message.
    if (was_disabled == !bEnable) return was_disabled;
    if (bEnable)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    platform::notify_changed(hWnd, platform::WindowChange::Enabled);
    SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    platform::Window* window = find_window(hWnd);
    return window && !(window->style & WS_DISABLED);
}

// The walk ends at the first window without WS_CHILD, so a hidden owner does not hide the windows
// it owns. Unlike chain_shown, it does not look at `destroying`.
BOOL IsWindowVisible(HWND hWnd) {
    platform::Window* window = find_window(hWnd);
    while (window) {
        if (!(window->style & WS_VISIBLE)) return FALSE;
        if (!(window->style & WS_CHILD)) return TRUE;
        window = find_window(window->parent);
    }
    return FALSE;
}

// As in Windows, the text goes through the window's WM_SETTEXT, so a
// control can react (an edit box tells its parent EN_CHANGE).
void SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (!find_window(hWnd)) return;
    SendMessage(hWnd, WM_SETTEXT, 0, MAKELPSTR(lpString ? lpString : ""));
}

namespace platform {

// Equal text returns early, so the host hears of real changes only.
void set_window_text(HWND hwnd, const char* text) {
    Window* window = find_window(hwnd);
    if (!window) return;
    // Copied before the window's text is replaced, so `text` may point into that very string.
    std::string value = text ? text : "";
    if (value == window->text) return;
    window->text = std::move(value);
    notify_changed(hwnd, WindowChange::Text);
    child_text_changed(hwnd);
}

}  // namespace platform

// Reads the stored text directly and sends no message to the window.
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    platform::Window* window = find_window(hWnd);
    if (!lpString || nMaxCount <= 0) return 0;
    if (!window) {
        lpString[0] = 0;
        return 0;
    }
    // nMaxCount includes the terminator: "Hello" with 4 copies "Hel" and returns 3. The check
    // above keeps nMaxCount - 1 from going negative and becoming a huge size_t.
    const std::size_t count =
        std::min(window->text.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::memcpy(lpString, window->text.data(), count);
    lpString[count] = 0;
    return static_cast<int>(count);
}

// For a top-level window this is its owner, or 0 without one.
HWND GetParent(HWND hWnd) {
    platform::Window* window = find_window(hWnd);
    return window ? window->parent : 0;
}

void GetClientRect(HWND hWnd, RECT* lpRect) {
    if (!lpRect) return;
    platform::Window* window = find_window(hWnd);
    *lpRect = window ? RECT{0, 0, window->client_width, window->client_height} : RECT{};
}

WORD GetWindowWord(HWND hWnd, int nIndex) {
    platform::Window* window = find_window(hWnd);
    if (!window) return 0;
    switch (nIndex) {
        case GWW_HINSTANCE:
            return window->instance;
        case GWW_HWNDPARENT:
            return window->parent;
        case GWW_ID:
            return window->id;
        // An unknown index gives the same 0 as a missing window.
        default:
            return 0;
    }
}
