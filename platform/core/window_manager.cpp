// Window classes, windows, sending, default processing and message boxes.

#include "window_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "controls/controls.h"
#include "menus.h"
#include "platform/device_messages.h"
#include "platform/host.h"
#include "platform/window_view.h"
#include "win16/gdi.h"
#include "string_params.h"
#include "window_events.h"
#include "window_state.h"
#include "win16/dialog.h"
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
        return first_button(request.flags);
    }
};

const SystemClock system_clock;
const Clock* current_clock = &system_clock;
NoHost no_host;
Host* current_host = &no_host;
DWORD win_flags = WF_PMODE | WF_CPU386 | WF_ENHANCED;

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

std::vector<int> message_box_buttons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int first_button(UINT flags) {
    return message_box_buttons(flags).front();
}

OwnerDisabled::OwnerDisabled(HWND owner) {
    if (IsWindow(owner) && IsWindowEnabled(top_level_of(owner))) {
        owner_ = top_level_of(owner);
        EnableWindow(owner_, FALSE);
    }
}

void OwnerDisabled::restore() {
    if (owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    owner_ = 0;
}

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
void set_clock(const Clock* clock) {
    current_clock = clock ? clock : &system_clock;
}
void set_win_flags(DWORD flags) {
    win_flags = flags;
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

int MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, UINT wType) {
    platform::MessageBoxRequest request;
    request.owner = hWndParent;  // as given; a host treats a stale owner as none
    request.text = lpText ? lpText : "";
    // Windows captions an untitled box "Error".
    request.caption = lpCaption ? lpCaption : "Error";
    request.flags = wType;
    // The owner's top-level window takes no input while the box is open.
    platform::OwnerDisabled owner(hWndParent);
    return platform::host()->message_box(request);
}

void MessageBeep(UINT wType) {
    platform::host()->beep(wType);
}

DWORD GetCurrentTime() {
    return platform::current_clock->now_ms();
}

DWORD GetWinFlags() {
    return platform::win_flags;
}
