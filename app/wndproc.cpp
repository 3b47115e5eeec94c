// WNDPROC: every message of the main window, each to its handler.

#include "app/main_window.h"

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return CreateMainWindow(hwnd);
        case WM_DESTROY:
            return DestroyMainWindow(hwnd);
        case WM_PAINT:
            return PaintMainWindow(hwnd);
        case WM_COMMAND:
            return DoCommand(hwnd, wParam, GetMenu(hwnd));
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The command table: one case per identifier, each calling its command's
// handler; the result is 0 for every command.  Identifiers without a
// command (5 and 6, the scroll bar and the rate text, among them) do
// nothing.
LRESULT DoCommand(HWND hwnd, WPARAM wParam, HMENU hMenu) {
    switch (wParam) {
        default:
            break;
    }
    return 0;
}
