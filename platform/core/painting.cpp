// Update regions and painting: what is invalid, which window paints next,
// BeginPaint and EndPaint.  The update region is kept as the bounding box
// of everything invalidated, which repaints a little more than Windows
// would and never less.

#include "painting.h"

#include <algorithm>

#include "device_context.h"
#include "window_manager.h"

namespace platform {
namespace {

bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT unite(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Visible on the screen: the window and all its ancestors are shown.
bool shown(const Window* window) {
    return chain_shown(window);
}

void invalidate(Window* window, const RECT* rect, bool erase) {
    RECT client{0, 0, window->client_width, window->client_height};
    RECT part = rect ? intersect(*rect, client) : client;
    if (empty(part)) return;
    UpdateRegion& update = window->update;
    update.rect = update.pending ? unite(update.rect, part) : part;
    update.pending = true;
    update.erase = update.erase || erase;
}

}  // namespace

void invalidate_all(HWND hwnd, bool erase) {
    if (Window* window = find_window(hwnd)) invalidate(window, nullptr, erase);
}

HWND next_window_to_paint() {
    for (const auto& [hwnd, window] : window_manager().windows)
        if (window->update.pending && shown(window.get())) return hwnd;
    return 0;
}

}  // namespace platform

using platform::find_window;

void InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    if (platform::Window* window = find_window(hWnd))
        platform::invalidate(window, lpRect, bErase != FALSE);
}

void ValidateRect(HWND hWnd, const RECT* lpRect) {
    platform::Window* window = find_window(hWnd);
    if (!window || !window->update.pending) return;
    if (!lpRect || platform::contains(*lpRect, window->update.rect)) window->update = {};
}

void UpdateWindow(HWND hWnd) {
    platform::Window* window = find_window(hWnd);
    if (window && window->update.pending && platform::shown(window))
        SendMessage(hWnd, WM_PAINT, 0, 0);
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    PAINTSTRUCT unused;
    PAINTSTRUCT& ps = lpPaint ? *lpPaint : unused;
    ps = PAINTSTRUCT{};
    platform::Window* window = find_window(hWnd);
    if (!window) return 0;
    // Validated first: whatever the paint invalidates waits for the next one.
    platform::UpdateRegion update = window->update;
    window->update = {};
    if (update.pending) ps.rcPaint = update.rect;
    HDC hdc = platform::open_context(hWnd, ps.rcPaint, true);
    ps.hdc = hdc;
    if (hdc && update.erase) ps.fErase = SendMessage(hWnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (lpPaint) platform::close_context(lpPaint->hdc);
}
