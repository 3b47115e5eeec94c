// "COMBOBOX": a drop-down list of strings with one chosen entry or none.
// The user's choice (from the host's input) tells the parent with
// CBN_SELCHANGE; the program's CB_SETCURSEL tells nobody.

#include "platform/controls/combo_box.h"

#include <algorithm>

#include "../string_params.h"
#include "platform/controls/list_box.h"
#include "string_list.h"

namespace platform {
namespace {

struct ComboBoxState : StringListState {};

constexpr StringListMessages kComboBoxMessages{CB_RESETCONTENT, CB_SETCURSEL, CB_GETCURSEL, CB_GETCOUNT, CB_ERR};

LRESULT combo_box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboBoxState* state = control_state<ComboBoxState>(hwnd);
    if (!state) return 0;
    LRESULT result = 0;
    // The messages shared with the list box are answered here, so the switch below sees only what
    // this call left open.
    if (answer_string_list(hwnd, *state, kComboBoxMessages, message, wParam, result)) return result;
    switch (message) {
        case CB_ADDSTRING: {
            const char* text = string_param(lParam);
            if (!text) return CB_ERR;
            state->items.emplace_back(text);
            notify_changed(hwnd, WindowChange::Control);
            // The entry went in at the end, so its index is the new count less one: 0 for the
            // first.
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
    return ComboBoxView{state->items, state->selection, list_item_height(),
                        (find_window(hwnd)->style & CBS_NOINTEGRALHEIGHT) == 0};
}

// Works out the dropped list's rectangle from the closed field. With window_height 100, a field 20
// high, border 1, rows of 16 and 3 entries, 78 pixels remain inside, whole rows cut that to 64,
// the entries to 48, and the list is 50 high.
RECT combo_list_rect(const RECT& field, int window_height, int item_height, int border, int count,
                     bool integral, const RECT& free) {
    // At least 1, since the remainder below divides by it.
    item_height = std::max(item_height, 1);
    border = std::max(border, 0);
    const int field_height = field.bottom - field.top;
    int inside = std::max(window_height - field_height - 2 * border, item_height);
    if (integral) inside -= inside % item_height;
    // An empty list still shows one blank row.
    inside = std::min(inside, std::max(count, 1) * item_height);
    const int height = inside + 2 * border;
    const int width = field.right - field.left;
    RECT list{field.left, field.bottom, field.left + width, field.bottom + height};
    const int below = free.bottom - field.bottom, above = field.top - free.top;
    // Goes above only when below is too short and above has more room; a tie stays below. The
    // height is not cut to fit either way.
    if (height > below && above > below) {
        list.top = field.top - height;
        list.bottom = field.top;
    }
    // Across, inside the free area, its left edge first.
    const int shift = std::max(std::min(0, free.right - list.right), free.left - list.left);
    // Both edges move alike, so the width stays: a list at 80 to 130 in a free area of 0 to 100
    // lands at 50 to 100.
    list.left += shift;
    list.right += shift;
    return list;
}

}  // namespace platform
