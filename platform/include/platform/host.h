// What a window host (the Qt host or the headless host) provides to the
// platform core, and the core's state that hosts and tests may read.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_input.h"
#include "platform/surface.h"
#include "platform/window_view.h"
#include "win16/types.h"

namespace platform {

class Surface;

// What changed about a window, for hosts that mirror windows.
enum class WindowChange : unsigned {
    Geometry = 1u << 0,    // place or size (a top-level window: its client size)
    Visibility = 1u << 1,  // shown or hidden
    Enabled = 1u << 2,
    Text = 1u << 3,     // caption or control text
    Control = 1u << 4,  // the control's own state (scroll range and position, ...)
    Menu = 1u << 5,     // the menu bar was redrawn (DrawMenuBar)
    Focus = 1u << 6,    // the window got or lost the focus
    // The text drawn in its client area as a screen reader reads it
    // (platform/screen_text.h); sent to the children too, whose names may
    // come from it.
    ScreenText = 1u << 7,
};
constexpr WindowChange operator|(WindowChange a, WindowChange b) {
    return static_cast<WindowChange>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(WindowChange a, WindowChange b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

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
    // The buttons, the default and what the keys answer come from
    // message_box_layout(request.flags).  A quit message, posted before or
    // while the box runs, ends it with the layout's quit_answer() and stays
    // pending for the program's loop.
    virtual int message_box(const MessageBoxRequest& request) = 0;

    virtual void beep(UINT type) {}

    // Window life, for hosts that mirror windows.  window_created comes
    // before the window's WM_CREATE, so a mirror of the parent exists when
    // children are created; window_destroyed after its children went.
    virtual void window_created(HWND hwnd) {}
    virtual void window_destroyed(HWND hwnd) {}
    // The core changed the window; the host reads the new state through
    // platform/window_view.h and the control headers.
    virtual void window_changed(HWND hwnd, WindowChange what) {}

    // Shows (SW_SHOW..., SW_SHOWMAXIMIZED) or hides (SW_HIDE) a top-level
    // window and returns the client size it has now; `client` is its
    // current one.  A maximised window covers the screen's free area.
    virtual Size show_top_level(HWND hwnd, int show_command, Size client) { return client; }

    // The surface the window's device contexts draw on, owned by the host
    // until window_destroyed; nullptr when the host draws nothing there
    // (the text metrics are then the default font's).
    virtual Surface* surface(HWND hwnd) { return nullptr; }

    // A system metric the host knows (the screen, its style's scroll bar
    // height); nothing leaves the platform's default.
    virtual std::optional<int> system_metric(int index) { return std::nullopt; }

    // The metrics of the font dialogs are laid out in (their base units);
    // nothing for the platform's default font.
    virtual std::optional<FontMetrics> dialog_font_metrics() { return std::nullopt; }
    // The width in pixels of a text in the font controls show their text
    // in (a static's lines are laid out with it); nothing for the
    // platform's default font.
    virtual std::optional<int> control_text_width(std::string_view text) { return std::nullopt; }
    // A modal dialog made from the named template has had its
    // WM_INITDIALOG and is about to run; a test host may script it now.
    virtual void dialog_started(HWND dialog, const std::string& template_name) {}
};

// The buttons of a message box of these flags, in the order shown (IDOK
// alone for MB_OK and for a type that does not exist).
std::vector<int> message_box_buttons(UINT flags);
// The first of them: what a box answers with no host to show it.
int first_button(UINT flags);

// What a message box of given flags shows and how it answers the keys,
// decided once for every host: a host lays its box out from this and asks
// answer_to() what a key gives.
struct MessageBoxLayout {
    std::vector<int> buttons;       // identifiers, in the order shown
    std::size_t default_index = 0;  // MB_DEFBUTTONn; the first when that one does not exist
    // What Escape and the close button answer: Cancel where there is one,
    // else the only button; 0 when they do nothing (Yes/No, Abort/Retry/Ignore).
    int escape_answer = 0;

    // A caption and a system menu, whose Close answers as Escape does (so
    // does nothing where Escape does nothing); no minimise or maximise box,
    // no sizing border.
    FrameControls frame;
    // The label of each button, in the order shown: plain text, as
    // Windows' boxes have it ("&" marks the mnemonic).
    std::vector<std::string> labels;

    int default_button() const { return buttons.at(default_index); }
    // The answer a key gives, 0 for none (the box stays open): Enter
    // presses the focused button (`focused_button`, 0 for none), else the
    // default one; Escape gives escape_answer; Tab only moves the focus.
    int answer_to(DialogKey key, int focused_button = 0) const;
    // The button the focus goes to from `focused_button` on Tab (the next
    // one, the first after the last) or Shift+Tab (the one before, the
    // last before the first); from no button of the box, the default one.
    // Enter and Escape leave it where it is.
    int focus_after(DialogKey key, int focused_button) const;
    // The button that carries the default frame: the focused one, as
    // Windows draws it (the frame moves with the focus), else the default.
    int framed_button(int focused_button) const;
    // What the box answers when a quit message ends its loop: Escape's
    // answer, or 0 for a box that Escape does not close.
    int quit_answer() const { return escape_answer; }
};
MessageBoxLayout message_box_layout(UINT flags);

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
// Dispatches one waiting message (posted, then paint, then a due timer;
// never the quit message); false if none.
bool pump_one();
// True once PostQuitMessage was called and its message not yet taken.
bool quit_pending();
// When the next timer falls due, on the tick count; nothing without timers.
std::optional<std::uint32_t> next_timer_due_ms();

// Mode flags reported by GetWinFlags; tests may switch them.
void set_win_flags(DWORD flags);

// Forgets every window, class, menu, module, posted message and timer, for
// tests, and lifts the window limit.
void reset_windows();
// Lets at most `count` windows exist at once, so a test can make window
// creation fail; SIZE_MAX lifts the limit.
void set_window_limit(std::size_t count);

}  // namespace platform
