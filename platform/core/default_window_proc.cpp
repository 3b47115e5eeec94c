// The default window procedure: what a window does with the messages its
// own procedure leaves.  Closing destroys it, WM_SETTEXT keeps the text,
// the host's focus message sets the focus, SC_CLOSE closes, the background
// is erased with the class's brush and a paint nobody handles validates.

#include "focus.h"
#include "string_params.h"
#include "win16/gdi.h"
#include "window_manager.h"
#include "window_state.h"

using platform::find_window;

LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETTEXT:
            platform::set_window_text(hWnd, platform::string_param(lParam));
            return TRUE;
        case WM_GETTEXTLENGTH: {
            const platform::Window* window = find_window(hWnd);
            return window ? static_cast<LRESULT>(window->text.size()) : 0;
        }
        case platform::kTakeFocusMessage:
            SetFocus(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_ERASEBKGND: {
            // Erases with the class's background brush; without one the
            // background stays for the paint to erase.
            platform::Window* window = find_window(hWnd);
            if (!window || !window->window_class->info.hbrBackground) return 0;
            RECT client;
            GetClientRect(hWnd, &client);
            FillRect(static_cast<HDC>(wParam), &client, window->window_class->info.hbrBackground);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        default:
            return 0;
    }
}
