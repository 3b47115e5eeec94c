// Window classes and the making of windows: RegisterClass and CreateWindow.
// A new window is in the table, and the host knows of it, before its
// procedure hears WM_CREATE; a procedure that refuses it (-1) sees it
// destroyed again.

#include <algorithm>

#include "controls/controls.h"
#include "menus.h"
#include "platform/host.h"
#include "window_manager.h"

namespace platform {
namespace {

// What a new window of the class is created with when CW_USEDEFAULT asks
// the system to choose: three quarters of the screen.
void default_place(int& x, int& y, int& width, int& height) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
}

}  // namespace
}  // namespace platform

using platform::find_window;
using platform::window_manager;

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    platform::ensure_system_classes();
    std::string key = platform::upper_ascii(wc->lpszClassName);
    auto& classes = window_manager().classes;
    if (classes.contains(key)) return FALSE;
    auto entry = std::make_unique<platform::WindowClass>();
    entry->info = *wc;
    entry->name = wc->lpszClassName;
    if (wc->lpszMenuName) {
        // A menu named by number keeps its number.
        if (IS_INTRESOURCE(wc->lpszMenuName))
            entry->info.lpszMenuName = wc->lpszMenuName;
        else
            entry->menu_name = wc->lpszMenuName;
    }
    entry->info.lpszClassName = entry->name.c_str();
    if (!entry->menu_name.empty()) entry->info.lpszMenuName = entry->menu_name.c_str();
    classes[key] = std::move(entry);
    return TRUE;
}

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, void*) {
    platform::ensure_system_classes();
    platform::WindowManager& m = window_manager();
    if (!lpClassName || IS_INTRESOURCE(lpClassName)) return 0;
    auto cls = m.classes.find(platform::upper_ascii(lpClassName));
    if (cls == m.classes.end()) return 0;
    const bool child = (dwStyle & WS_CHILD) != 0;
    if (child && !find_window(hWndParent)) return 0;
    if (!child && hWndParent && !find_window(hWndParent)) return 0;
    if (m.windows.size() >= m.window_limit) return 0;
    HWND hwnd = m.next_handle;
    do {
        hwnd = static_cast<HWND>(hwnd + 1);
        if (hwnd < 0x0100) hwnd = 0x0100;
    } while (m.windows.contains(hwnd));
    m.next_handle = hwnd;

    const platform::WindowClass* window_class = cls->second.get();
    if (child) {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
    } else {
        platform::default_place(x, y, nWidth, nHeight);
    }
    auto window = std::make_unique<platform::Window>();
    window->hwnd = hwnd;
    window->window_class = window_class;
    window->proc = window_class->info.lpfnWndProc;
    window->parent = hWndParent;
    window->id = child ? hMenu : 0;
    window->style = dwStyle;
    window->instance = hInstance;
    window->text = lpWindowName ? lpWindowName : "";
    window->x = x;
    window->y = y;
    window->width = std::max(nWidth, 0);
    window->height = std::max(nHeight, 0);
    window->client_width = window->width;
    window->client_height = window->height;
    window->maximized = !child && (dwStyle & WS_MAXIMIZE);
    if (window_class->make_state) window->control = window_class->make_state();
    if (!child) {
        if (hMenu) {
            window->menu = hMenu;
        } else if (window_class->info.lpszMenuName) {
            HINSTANCE module =
                window_class->info.hInstance ? window_class->info.hInstance : hInstance;
            window->menu = platform::load_menu_resource(module, window_class->info.lpszMenuName);
        }
    }
    m.windows[hwnd] = std::move(window);
    if (platform::Window* parent = find_window(hWndParent); parent && child)
        parent->children.push_back(hwnd);
    platform::host()->window_created(hwnd);

    // WM_CREATE carries no CREATESTRUCT: a 32-bit lParam cannot point into
    // this process.  The procedure reads what it needs from the window.
    if (platform::call_window_proc(hwnd, WM_CREATE, 0, 0, false) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!IsWindow(hwnd)) return 0;
    if (!child && (dwStyle & WS_VISIBLE)) {
        if (platform::Window* created = find_window(hwnd)) created->style &= ~WS_VISIBLE;
        ShowWindow(hwnd, (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }
    return hwnd;
}
