// The listeners for a window's end and for a reset.  Fixed tables of plain
// function pointers: constant-initialised and never destroyed, so they are
// usable from any static's constructor or destructor whatever the order.

#include "window_events.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Timers, contexts, menus, focus and modules, with room to spare.
constexpr std::size_t kMaxListeners = 16;

template <class Listener>
struct Listeners {
    std::array<Listener, kMaxListeners> list{};
    std::size_t count = 0;

    void add(Listener listener, const char* what) {
        for (std::size_t i = 0; i < count; ++i)
            if (list[i] == listener) return;
        if (count == list.size()) {
            std::fprintf(stderr, "platform: too many %s listeners\n", what);
            std::abort();
        }
        list[count++] = listener;
    }
    // By index, so a part first used inside a listener may still register.
    template <class... Args>
    void call(Args... args) const {
        for (std::size_t i = 0; i < count; ++i) list[i](args...);
    }
};

constinit Listeners<WindowDestroyedListener> destroyed_listeners;
constinit Listeners<ResetListener> reset_listeners;

}  // namespace

void on_window_destroyed(WindowDestroyedListener listener) {
    if (listener) destroyed_listeners.add(listener, "window-destroyed");
}

void on_reset(ResetListener listener) {
    if (listener) reset_listeners.add(listener, "reset");
}

WindowEventsListener::WindowEventsListener(WindowDestroyedListener destroyed, ResetListener reset) {
    on_window_destroyed(destroyed);
    on_reset(reset);
}

void notify_window_destroyed(HWND hwnd) {
    destroyed_listeners.call(hwnd);
}

void notify_reset() {
    reset_listeners.call();
}

}  // namespace platform
