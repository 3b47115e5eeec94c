// "LISTBOX": a list of strings, not sorted unless LBS_SORT, with one
// selected entry or none.  A click or double-click (from the host's input)
// selects the entry and, with LBS_NOTIFY, tells the parent with
// LBN_SELCHANGE and LBN_DBLCLK.

#include "platform/controls/list_box.h"

#include <algorithm>
#include <strings.h>

#include "../string_params.h"
#include "dialog_controls.h"

namespace platform {
namespace {

struct ListBoxState : ControlState {
    std::vector<std::string> items;
    int selection = -1;
};

// wParam is 16 bits: (WPARAM)-1 means "none".
int index_of(WPARAM wParam) { return static_cast<int16_t>(wParam); }

LRESULT add_string(HWND hwnd, ListBoxState& state, const char* text) {
    if (!text) return LB_ERR;
    std::size_t at = state.items.size();
    if (find_window(hwnd)->style & LBS_SORT) {
        at = static_cast<std::size_t>(std::upper_bound(state.items.begin(), state.items.end(), std::string(text),
                                                       [](const std::string& a, const std::string& b) {
                                                           return ::strcasecmp(a.c_str(), b.c_str()) < 0;
                                                       }) -
                                      state.items.begin());
    }
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(at), text);
    if (state.selection >= static_cast<int>(at)) ++state.selection;
    notify_changed(hwnd, WindowChange::Control);
    return static_cast<LRESULT>(at);
}

LRESULT list_box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxState* state = control_state<ListBoxState>(hwnd);
    if (!state) return 0;
    const bool notify = (find_window(hwnd)->style & LBS_NOTIFY) != 0;
    const int count = static_cast<int>(state->items.size());
    switch (message) {
        case LB_ADDSTRING:
            return add_string(hwnd, *state, string_param(lParam));
        case LB_RESETCONTENT:
            state->items.clear();
            state->selection = -1;
            notify_changed(hwnd, WindowChange::Control);
            return 0;
        case LB_SETCURSEL: {
            const int index = index_of(wParam);
            state->selection = index >= 0 && index < count ? index : -1;
            notify_changed(hwnd, WindowChange::Control);
            return index >= 0 && index < count ? index : LB_ERR;
        }
        case LB_GETCURSEL:
            return state->selection >= 0 ? state->selection : LB_ERR;
        case LB_GETCOUNT:
            return count;
        case LB_GETTEXTLEN: {
            const int index = index_of(wParam);
            return index >= 0 && index < count ? static_cast<LRESULT>(state->items[index].size()) : LB_ERR;
        }
        case kListSelectMessage:
        case kListDoubleClickMessage: {
            const int index = index_of(wParam);
            if (index < 0 || index >= count) return 0;
            if (state->selection != index) {
                state->selection = index;
                notify_changed(hwnd, WindowChange::Control);
            }
            if (notify) notify_parent(hwnd, message == kListSelectMessage ? LBN_SELCHANGE : LBN_DBLCLK);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

SystemClassSpec list_box_class() {
    return {"LISTBOX", list_box_proc, 0, WHITE_BRUSH, [] { return std::make_unique<ListBoxState>(); }};
}

std::optional<ListBoxView> list_box_view(HWND hwnd) {
    const ListBoxState* state = control_state<ListBoxState>(hwnd);
    if (!state) return std::nullopt;
    return ListBoxView{state->items, state->selection};
}

}  // namespace platform
