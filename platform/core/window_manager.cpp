// Window classes, windows, the posted-message queue and the message loop.

#include "window_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "platform/host.h"
#include "win16/kernel.h"

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    std::uint32_t now_ms() const override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// Without a host, message boxes answer their first button and nothing waits.
class NoHost : public Host {
public:
    void wait_for_input(std::optional<std::uint32_t>) override {}
    int message_box(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        switch (request.flags & MB_TYPEMASK) {
            case MB_ABORTRETRYIGNORE: return IDABORT;
            case MB_YESNOCANCEL:
            case MB_YESNO: return IDYES;
            case MB_RETRYCANCEL: return IDRETRY;
            default: return IDOK;
        }
    }
};

const SystemClock system_clock;
const Clock* current_clock = &system_clock;
NoHost no_host;
Host* current_host = &no_host;
DWORD win_flags = WF_PMODE | WF_CPU386 | WF_ENHANCED;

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

std::string upper_ascii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void set_host(Host* h) { current_host = h ? h : &no_host; }
Host* host() { return current_host; }
void set_clock(const Clock* clock) { current_clock = clock ? clock : &system_clock; }
void set_win_flags(DWORD flags) { win_flags = flags; }

void reset_windows() {
    WindowManager& m = window_manager();
    m.windows.clear();
    m.classes.clear();
    m.posted.clear();
    m.quit_posted = false;
    m.quit_code = 0;
}

bool quit_pending() { return window_manager().quit_posted; }

// Takes the next message in Windows' order: posted messages, then the quit
// message.  Returns false when nothing is waiting.
static bool take_message(MSG* msg) {
    WindowManager& m = window_manager();
    if (!m.posted.empty()) {
        *msg = m.posted.front();
        m.posted.pop_front();
        return true;
    }
    if (m.quit_posted) {
        m.quit_posted = false;
        *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(m.quit_code), 0, GetCurrentTime(), {}};
        return true;
    }
    return false;
}

bool pump_one() {
    WindowManager& m = window_manager();
    if (m.posted.empty()) return false;
    MSG msg = m.posted.front();
    m.posted.pop_front();
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

void pump_until(const std::function<bool()>& done) {
    while (!done()) {
        if (pump_one()) continue;
        if (done() || quit_pending()) break;
        host()->wait_for_input(std::nullopt);
    }
}

}  // namespace platform

using platform::find_window;
using platform::window_manager;

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    std::string key = platform::upper_ascii(wc->lpszClassName);
    auto& classes = window_manager().classes;
    if (classes.contains(key)) return FALSE;
    auto entry = std::make_unique<platform::WindowClass>();
    entry->info = *wc;
    entry->name = wc->lpszClassName;
    if (wc->lpszMenuName) entry->menu_name = wc->lpszMenuName;
    entry->info.lpszClassName = entry->name.c_str();
    entry->info.lpszMenuName = wc->lpszMenuName ? entry->menu_name.c_str() : nullptr;
    classes[key] = std::move(entry);
    return TRUE;
}

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, void*) {
    platform::WindowManager& m = window_manager();
    if (!lpClassName) return 0;
    auto cls = m.classes.find(platform::upper_ascii(lpClassName));
    if (cls == m.classes.end()) return 0;
    if ((dwStyle & WS_CHILD) && !find_window(hWndParent)) return 0;
    if (m.windows.size() >= 0xF000) return 0;
    HWND hwnd = m.next_handle;
    do {
        hwnd = static_cast<HWND>(hwnd + 1);
        if (hwnd < 0x0100) hwnd = 0x0100;
    } while (m.windows.contains(hwnd));
    m.next_handle = hwnd;

    auto window = std::make_unique<platform::Window>();
    window->hwnd = hwnd;
    window->window_class = cls->second.get();
    window->proc = cls->second->info.lpfnWndProc;
    window->parent = hWndParent;
    window->id = (dwStyle & WS_CHILD) ? hMenu : 0;
    window->style = dwStyle;
    window->instance = hInstance;
    window->text = lpWindowName ? lpWindowName : "";
    window->x = x;
    window->y = y;
    window->width = nWidth;
    window->height = nHeight;
    m.windows[hwnd] = std::move(window);
    if (platform::Window* parent = find_window(hWndParent); parent && (dwStyle & WS_CHILD))
        parent->children.push_back(hwnd);
    platform::host()->window_created(hwnd);

    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    return IsWindow(hwnd) ? hwnd : 0;
}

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
    platform::host()->window_destroyed(hWnd);
    window_manager().windows.erase(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return find_window(hWnd) != nullptr; }

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    platform::Window* window = find_window(hWnd);
    if (!window || !window->proc) return 0;
    return window->proc(hWnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != 0 && !IsWindow(hWnd)) return FALSE;
    window_manager().posted.push_back(MSG{hWnd, msg, wParam, lParam, GetCurrentTime(), {}});
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    window_manager().quit_posted = true;
    window_manager().quit_code = nExitCode;
}

BOOL GetMessage(MSG* lpMsg, HWND, UINT, UINT) {
    for (;;) {
        if (platform::take_message(lpMsg)) return lpMsg->message != WM_QUIT;
        platform::host()->wait_for_input(std::nullopt);
    }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg || lpMsg->hwnd == 0) return 0;
    return SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        case WM_ERASEBKGND: return 1;
        default: return 0;
    }
}

int MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, UINT wType) {
    platform::MessageBoxRequest request;
    request.owner = hWndParent;  // as given; a host treats a stale owner as none
    request.text = lpText ? lpText : "";
    // Windows captions an untitled box "Error".
    request.caption = lpCaption ? lpCaption : "Error";
    request.flags = wType;
    return platform::host()->message_box(request);
}

void MessageBeep(UINT wType) { platform::host()->beep(wType); }

DWORD GetCurrentTime() { return platform::current_clock->now_ms(); }

DWORD GetWinFlags() { return platform::win_flags; }
