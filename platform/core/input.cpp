// The user's input from hosts, posted as the messages Windows would send.

#include "platform/input.h"

#include "controls/controls.h"
#include "menus.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_bar.h"
#include "platform/window_view.h"

namespace platform {

// Each of the four senders below asks this first, so a window that fails the check gets no posted
// input.
bool accepts_input(HWND hwnd) {
    return chain_shown(find_window(hwnd), WS_DISABLED);
}

// True means only that the click was queued; the button acts on it when the message is dispatched.
bool click_button(HWND button) {
    if (!accepts_input(button) || !button_view(button)) return false;
    return PostMessage(button, kButtonClickMessage, 0, 0);
}

bool choose_menu_item(HWND window, UINT id) {
    if (!accepts_input(window)) return false;
    // Three outcomes: nothing when no item has the id, false when the item or a popup above it is
    // disabled, true otherwise. Only the last posts.
    std::optional<bool> enabled = command_enabled(GetMenu(window), id);
    if (!enabled || !*enabled) return false;
    return PostMessage(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// Close is a frame command, so a child control is refused: it isn't its own top-level window.
bool request_close(HWND window) {
    if (!accepts_input(window) || top_level_of(window) != window) return false;
    return PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool scroll_action(HWND scroll_bar, UINT code, int thumb_position) {
    // The code is unsigned, so this one comparison also turns away a negative number converted to
    // UINT.
    if (!accepts_input(scroll_bar) || !scroll_bar_view(scroll_bar) || code > SB_ENDSCROLL)
        return false;
    // The WORD cast keeps the low 16 bits without sign: 300 travels as 300, -1 as 65535 and 70000
    // as 4464.
    if (!PostMessage(scroll_bar, kScrollActionMessage, static_cast<WPARAM>(code),
                     static_cast<LPARAM>(static_cast<WORD>(thumb_position))))
        return false;
    // Reached only once the message is queued, so a failed post is never reported as an action
    // under way.
    scroll_action_posted(scroll_bar);
    return true;
}

}  // namespace platform
