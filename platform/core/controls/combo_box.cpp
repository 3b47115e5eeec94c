// "COMBOBOX": a drop-down list of strings with one chosen entry or none.
// The user's choice (from the host's input) tells the parent with
// CBN_SELCHANGE; the program's CB_SETCURSEL tells nobody.

#include "platform/controls/combo_box.h"

#include "../string_params.h"
#include "string_list.h"

namespace platform {
namespace {

struct ComboBoxState : StringListState {};

constexpr StringListMessages kComboBoxMessages{CB_RESETCONTENT, CB_SETCURSEL, CB_GETCURSEL, CB_GETCOUNT, CB_ERR};

LRESULT combo_box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboBoxState* state = control_state<ComboBoxState>(hwnd);
    if (!state) return 0;
    LRESULT result = 0;
    if (answer_string_list(hwnd, *state, kComboBoxMessages, message, wParam, result)) return result;
    switch (message) {
        case CB_ADDSTRING: {
            const char* text = string_param(lParam);
            if (!text) return CB_ERR;
            state->items.emplace_back(text);
            notify_changed(hwnd, WindowChange::Control);
            return state->count() - 1;
        }
        case kComboSelectMessage:
            if (user_chose(hwnd, *state, entry_index(wParam))) notify_parent(hwnd, CBN_SELCHANGE);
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
