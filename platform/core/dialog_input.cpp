/*
 * Turns what a user does to a dialog's controls into posted messages, so the effects come when the
 * program's message loop takes them. Each call first checks that the window accepts input and
 * suits the action. Typed text is the exception: it is stored at once and only the notice of it is
 * posted.
 */
#include "platform/dialog_input.h"

#include "controls/dialog_controls.h"
#include "dialogs.h"
#include "focus.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/input.h"
#include "platform/window_view.h"

namespace platform {
namespace {

bool in_range(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

}  // namespace

bool type_text(HWND edit, const std::string& text, std::size_t caret) {
    if (!accepts_input(edit) || !edit_view(edit)) return false;
    if (!set_typed_text(edit, text, caret)) return true;  // refused: no change to tell
    return PostMessage(edit, kEditTypedMessage, 0, 0);
}

bool press_key(HWND window, DialogKey key) {
    if (!accepts_input(window)) return false;
    HWND dialog = top_level_of(window);
    // Keys go to the top-level window, whichever control they were pressed in, and only when that
    // window holds dialog state.
    if (!control_state<DialogState>(dialog)) return false;
    switch (key) {
        case DialogKey::Enter: return PostMessage(dialog, kDialogKeyMessage, VK_RETURN, 0);
        case DialogKey::Escape: return PostMessage(dialog, kDialogKeyMessage, VK_ESCAPE, 0);
        case DialogKey::Tab: return PostMessage(dialog, kDialogKeyMessage, VK_TAB, 0);
        // Both tab keys send VK_TAB; an lParam of 1 marks the shifted one.
        case DialogKey::ShiftTab: return PostMessage(dialog, kDialogKeyMessage, VK_TAB, 1);
    }
    return false;
}

bool click_list_item(HWND list_box, int index) {
    auto view = list_box_view(list_box);
    if (!accepts_input(list_box) || !view || !in_range(index, view->items.size())) return false;
    return PostMessage(list_box, kListSelectMessage, static_cast<WPARAM>(index), 0);
}

bool double_click_list_item(HWND list_box, int index) {
    // The first click of the two selects, as in Windows.
    if (!click_list_item(list_box, index)) return false;
    // Posted second, so the queue delivers the selection before the double click.
    return PostMessage(list_box, kListDoubleClickMessage, static_cast<WPARAM>(index), 0);
}

bool take_focus(HWND control) {
    // A control that already has the focus gets no message, and the caller hears false.
    if (!accepts_input(control) || GetFocus() == control) return false;
    return PostMessage(control, kTakeFocusMessage, 0, 0);
}

bool choose_combo_item(HWND combo_box, int index) {
    auto view = combo_box_view(combo_box);
    if (!accepts_input(combo_box) || !view || !in_range(index, view->items.size())) return false;
    return PostMessage(combo_box, kComboSelectMessage, static_cast<WPARAM>(index), 0);
}

}  // namespace platform
