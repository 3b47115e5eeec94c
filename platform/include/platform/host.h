// What a window host (the Qt host or the headless host) provides to the
// platform core, and the core's state that hosts and tests may read.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "win16/types.h"

namespace platform {

struct MessageBoxRequest {
    HWND owner = 0;
    std::string text;
    std::string caption;
    UINT flags = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Called by GetMessage when no message is waiting: blocks until input may
    // have arrived or, when given, until the tick count reaches deadline_ms.
    virtual void wait_for_input(std::optional<std::uint32_t> deadline_ms) = 0;

    // Runs a modal message box and returns the button chosen.  The host keeps
    // the program's message queue served meanwhile (platform::pump_until).
    virtual int message_box(const MessageBoxRequest& request) = 0;

    virtual void beep(UINT type) {}

    // Window life, for hosts that mirror windows.
    virtual void window_created(HWND hwnd) {}
    virtual void window_destroyed(HWND hwnd) {}
};

// The host in use.  Tests install the headless host; the program's main the
// Qt host.  Without one, message boxes answer their first button.
void set_host(Host* host);
Host* host();

// The tick count source: milliseconds since an arbitrary start.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t now_ms() const = 0;
};
// nullptr restores the system's monotonic clock.
void set_clock(const Clock* clock);

// A clock that moves only when a test advances it.
class TestClock : public Clock {
public:
    std::uint32_t now_ms() const override { return now_ms_; }
    void advance_ms(std::uint32_t ms) { now_ms_ += ms; }
    void set_ms(std::uint32_t ms) { now_ms_ = ms; }

private:
    std::uint32_t now_ms_ = 1000;
};

// Runs the program's message queue (posted messages, paints, timers) until
// done() is true or the quit message arrives; the quit message is left for
// the outer loop.  Modal loops of hosts use it.
void pump_until(const std::function<bool()>& done);
// Dispatches one waiting message (posted, paint or due timer); false if none.
bool pump_one();
// True once PostQuitMessage was called and its message not yet taken.
bool quit_pending();

// Mode flags reported by GetWinFlags; tests may switch them.
void set_win_flags(DWORD flags);

// Forgets every window, class, posted message and timer, for tests.
void reset_windows();

}  // namespace platform

