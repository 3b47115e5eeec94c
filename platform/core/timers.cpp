// Window timers on the platform's clock.  A timer has no queue: when it is
// due and nothing else waits, the loop makes one WM_TIMER and schedules the
// next time from now, so a slow program never finds timer messages piled
// up, as with Windows.

#include "timers.h"

#include <algorithm>
#include <vector>

#include "window_events.h"
#include "window_manager.h"

namespace platform {
namespace {

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    std::uint32_t interval_ms = 0;
    std::uint32_t due_ms = 0;
    TIMERPROC proc = nullptr;
};

// Windows 3.0 had 16 timers for the whole system.
constexpr std::size_t kMaxTimers = 16;

void forget_window_timers(HWND hwnd);
void reset_timers();

// The table, which hears of a window's end from its first use on.
std::vector<Timer>& timers() {
    static std::vector<Timer> table;
    static const WindowEventsListener listening{forget_window_timers, reset_timers};
    return table;
}

// A window's timers go with it.
void forget_window_timers(HWND hwnd) {
    std::erase_if(timers(), [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void reset_timers() {
    timers().clear();
}

// Tick counts wrap after 49 days; compare them as a signed distance.
bool due(const Timer& timer, std::uint32_t now_ms) {
    return static_cast<std::int32_t>(now_ms - timer.due_ms) >= 0;
}

}  // namespace

bool take_due_timer(MSG* msg) {
    const std::uint32_t now_ms = GetCurrentTime();
    Timer* first = nullptr;
    for (Timer& timer : timers()) {
        if (!due(timer, now_ms)) continue;
        if (!first || static_cast<std::int32_t>(timer.due_ms - first->due_ms) < 0) first = &timer;
    }
    if (!first) return false;
    first->due_ms = now_ms + first->interval_ms;
    *msg = MSG{first->hwnd, WM_TIMER, first->id, 0, now_ms, {}};
    return true;
}

std::optional<std::uint32_t> next_timer_due_ms() {
    std::optional<std::uint32_t> next;
    const std::uint32_t now_ms = GetCurrentTime();
    for (const Timer& timer : timers()) {
        if (!next || static_cast<std::int32_t>(timer.due_ms - *next) < 0) next = timer.due_ms;
    }
    // A timer overdue is due now.
    if (next && static_cast<std::int32_t>(*next - now_ms) < 0) next = now_ms;
    return next;
}

}  // namespace platform

// A timer with a procedure still reaches the window as WM_TIMER: the
// program's windows handle their timers themselves.
UINT SetTimer(HWND hWnd, UINT nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (!IsWindow(hWnd)) return 0;
    auto& table = platform::timers();
    const std::uint32_t interval_ms = std::max<UINT>(uElapse, 1);
    const std::uint32_t now_ms = GetCurrentTime();
    for (platform::Timer& timer : table) {
        if (timer.hwnd == hWnd && timer.id == nIDEvent) {
            timer.interval_ms = interval_ms;
            timer.due_ms = now_ms + interval_ms;
            timer.proc = lpTimerFunc;
            return nIDEvent ? nIDEvent : 1;
        }
    }
    if (table.size() >= platform::kMaxTimers) return 0;
    table.push_back({hWnd, nIDEvent, interval_ms, now_ms + interval_ms, lpTimerFunc});
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT uIDEvent) {
    auto& table = platform::timers();
    auto removed = std::erase_if(
        table, [&](const platform::Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    return removed ? TRUE : FALSE;
}
