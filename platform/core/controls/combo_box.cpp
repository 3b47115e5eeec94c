// "COMBOBOX": a drop-down list of strings with one chosen entry or none.
// The user's choice (from the host's input) tells the parent with
// CBN_SELCHANGE; the program's CB_SETCURSEL tells nobody.

#include "platform/controls/combo_box.h"

#include "../string_params.h"
#include "dialog_controls.h"

namespace platform {
namespace {

struct ComboBoxState : ControlState {
    std::vector<std::string> items;
    int selection = -1;
};

LRESULT combo_box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboBoxState* state = control_state<ComboBoxState>(hwnd);
    if (!state) return 0;
    const int count = static_cast<int>(state->items.size());
    const int index = static_cast<int16_t>(wParam);
    switch (message) {
        case CB_ADDSTRING: {
            const char* text = string_param(lParam);
            if (!text) return CB_ERR;
            state->items.emplace_back(text);
            notify_changed(hwnd, WindowChange::Control);
            return count;
        }
        case CB_RESETCONTENT:
            state->items.clear();
            state->selection = -1;
            notify_changed(hwnd, WindowChange::Control);
            return CB_OKAY;
        case CB_SETCURSEL:
            state->selection = index >= 0 && index < count ? index : -1;
            notify_changed(hwnd, WindowChange::Control);
            return state->selection >= 0 ? index : CB_ERR;
        case CB_GETCURSEL:
            return state->selection >= 0 ? state->selection : CB_ERR;
        case CB_GETCOUNT:
            return count;
        case kComboSelectMessage:
            if (index < 0 || index >= count) return 0;
            if (index != state->selection) {
                state->selection = index;
                notify_changed(hwnd, WindowChange::Control);
            }
            notify_parent(hwnd, CBN_SELCHANGE);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

SystemClassSpec combo_box_class() {
    return {"COMBOBOX", combo_box_proc, 0, WHITE_BRUSH, [] { return std::make_unique<ComboBoxState>(); }};
}

std::optional<ComboBoxView> combo_box_view(HWND hwnd) {
    const ComboBoxState* state = control_state<ComboBoxState>(hwnd);
    if (!state) return std::nullopt;
    return ComboBoxView{state->items, state->selection};
}

}  // namespace platform
