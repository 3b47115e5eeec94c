// The one definition of a message box's buttons, default and keys, which
// every host renders.

#include <algorithm>

#include "platform/host.h"
#include "win16/dialog.h"
#include "win16/user.h"

namespace platform {
namespace {

// Turns MB_ flags into a MessageBoxLayout, then answers keys from it. message_box_layout picks the
// button ids in order, and the default index, labels, Escape answer and frame all follow from that
// list. The const members keep no focus of their own: the caller passes the focused button in each
// time.
constexpr UINT kDefaultButtonMask = 0x0F00;

std::size_t default_index_of(UINT flags, std::size_t button_count) {
    std::size_t index = 0;
    switch (flags & kDefaultButtonMask) {
        case MB_DEFBUTTON2: index = 1; break;
        case MB_DEFBUTTON3: index = 2; break;
        default: break;
    }
    // A default past the last button falls back to the first: MB_OKCANCEL with MB_DEFBUTTON3 gives
    // index 2 of 2 buttons, so 0.
    return index < button_count ? index : 0;
}

const char* label_of(int id) {
    switch (id) {
        case IDCANCEL: return "Cancel";
        case IDABORT: return "&Abort";
        case IDRETRY: return "&Retry";
        case IDIGNORE: return "&Ignore";
        case IDYES: return "&Yes";
        case IDNO: return "&No";
        default: return "OK";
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
        // Unknown types get a lone OK too, so the list is never empty, which first_button's
        // front() needs.
        default:
            return {IDOK};
    }
}

int first_button(UINT flags) {
    return message_box_buttons(flags).front();
}

MessageBoxLayout message_box_layout(UINT flags) {
    MessageBoxLayout layout;
    layout.buttons = message_box_buttons(flags);
    layout.default_index = default_index_of(flags, layout.buttons.size());
    const auto& buttons = layout.buttons;
    // Escape means Cancel where there is one, else the only button. MB_YESNO and
    // MB_ABORTRETRYIGNORE have neither, so no answer is set here.
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end())
        layout.escape_answer = IDCANCEL;
    else if (buttons.size() == 1)
        layout.escape_answer = buttons.front();
    for (int id : buttons) layout.labels.emplace_back(label_of(id));
    layout.frame = frame_controls(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    // Without an Escape answer, closing the frame would have no answer either.
    if (!layout.escape_answer) layout.frame.disable_close();
    return layout;
}

int MessageBoxLayout::answer_to(DialogKey key, int focused_button) const {
    switch (key) {
        case DialogKey::Enter:
            if (std::find(buttons.begin(), buttons.end(), focused_button) != buttons.end())
                return focused_button;
            return default_button();
        case DialogKey::Escape:
            return escape_answer;
        // Tab keys only move the focus; 0 is no button's id.
        case DialogKey::Tab:
        case DialogKey::ShiftTab:
            return 0;
    }
    return 0;
}

int MessageBoxLayout::focus_after(DialogKey key, int focused_button) const {
    const auto at = std::find(buttons.begin(), buttons.end(), focused_button);
    // With the focus on none of the buttons, any key leads to the default, not to its neighbour.
    if (at == buttons.end()) return default_button();
    const std::size_t index = static_cast<std::size_t>(at - buttons.begin());
    switch (key) {
        case DialogKey::Tab:
            return buttons[(index + 1) % buttons.size()];
        case DialogKey::ShiftTab:
            // Adding the size first keeps the unsigned index from wrapping below zero: at 0 of 3,
            // (0 + 3 - 1) % 3 = 2.
            return buttons[(index + buttons.size() - 1) % buttons.size()];
        case DialogKey::Enter:
        case DialogKey::Escape:
            break;
    }
    return focused_button;
}

// Follows the same rule as Enter in answer_to, so the frame marks the button Enter would choose.
int MessageBoxLayout::framed_button(int focused_button) const {
    if (std::find(buttons.begin(), buttons.end(), focused_button) != buttons.end())
        return focused_button;
    return default_button();
}

}  // namespace platform
