// The posted-message queue and the message loop.  A message is taken in
// Windows' order: posted messages, then the quit message, then WM_PAINT for
// an invalidated window, then WM_TIMER for a due timer.  Paint and timer
// messages are made when they are taken, never queued, so they cannot pile
// up.

#include "painting.h"
#include "platform/device_messages.h"
#include "timers.h"
#include "window_manager.h"

namespace platform {
namespace {

bool take_posted(MSG* msg) {
    WindowManager& m = window_manager();
    // What devices posted joins the queue behind what was posted before.
    for (const MSG& posted : take_device_messages())
        if (posted.hwnd == 0 || IsWindow(posted.hwnd)) m.posted.push_back(posted);
    if (m.posted.empty()) return false;
    *msg = m.posted.front();
    m.posted.pop_front();
    return true;
}

bool take_paint(MSG* msg) {
    HWND hwnd = next_window_to_paint();
    if (!hwnd) return false;
    *msg = MSG{hwnd, WM_PAINT, 0, 0, GetCurrentTime(), {}};
    return true;
}

// With `with_quit`, the quit message comes after the posted ones; modal
// loops leave it for the program's own loop.
bool take_message(MSG* msg, bool with_quit) {
    WindowManager& m = window_manager();
    if (take_posted(msg)) return true;
    if (with_quit && m.quit_posted) {
        m.quit_posted = false;
        *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(m.quit_code), 0, GetCurrentTime(), {}};
        return true;
    }
    return take_paint(msg) || take_due_timer(msg);
}

}  // namespace

bool quit_pending() {
    return window_manager().quit_posted;
}

bool pump_one() {
    MSG msg;
    if (!take_message(&msg, false)) return false;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

void pump_until(const std::function<bool()>& done) {
    while (!done()) {
        if (pump_one()) continue;
        if (done() || quit_pending()) break;
        host()->wait_for_input(next_timer_due_ms());
    }
}

}  // namespace platform

using platform::window_manager;

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != 0 && !IsWindow(hWnd)) return FALSE;
    window_manager().posted.push_back(MSG{hWnd, msg, wParam, lParam, GetCurrentTime(), {}});
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    window_manager().quit_posted = true;
    window_manager().quit_code = nExitCode;
}

// The filter is not supported: the program's loop takes every message.
BOOL GetMessage(MSG* lpMsg, HWND, UINT, UINT) {
    for (;;) {
        if (platform::take_message(lpMsg, true)) return lpMsg->message != WM_QUIT;
        platform::host()->wait_for_input(platform::next_timer_due_ms());
    }
}

// Keys reach the program as WM_KEYDOWN only; no host sends them yet.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg || lpMsg->hwnd == 0) return 0;
    return platform::call_window_proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam,
                                      true);
}
