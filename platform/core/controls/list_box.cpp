// "LISTBOX": a list of strings, not sorted unless LBS_SORT, with one
// selected entry or none.  A click or double-click (from the host's input)
// selects the entry and, with LBS_NOTIFY, tells the parent with
// LBN_SELCHANGE and LBN_DBLCLK.  Unless LBS_NOINTEGRALHEIGHT its height is
// cut to whole rows when it is made and whenever it is sized.

#include "platform/controls/list_box.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "../string_params.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "string_list.h"

namespace platform {
namespace {

// Keeps a list box's strings and its selection in per-window state that the window procedure
// changes and list_box_view reads for callers outside the message path. A message goes first to
// the string list code shared with the combo box, then to the cases here, and last to default
// processing. Entries come in through add_string, which keeps the selection on the same entry as
// the list grows.
struct ListBoxState : StringListState {};

constexpr StringListMessages kListBoxMessages{LB_RESETCONTENT, LB_SETCURSEL, LB_GETCURSEL, LB_GETCOUNT, LB_ERR};

LRESULT add_string(HWND hwnd, ListBoxState& state, const char* text) {
    if (!text) return LB_ERR;
    std::size_t at = state.items.size();
    if (find_window(hwnd)->style & LBS_SORT) {
        // upper_bound puts a new entry after those equal to it when case is ignored, so duplicates
        // stay in the order they were added. With "a.snd" and "C.snd" held, "B.snd" gets index 1.
        // The search relies on the entries already being in this order.
        at = static_cast<std::size_t>(std::upper_bound(state.items.begin(), state.items.end(), std::string(text),
                                                       [](const std::string& a, const std::string& b) {
                                                           return ::strcasecmp(a.c_str(), b.c_str()) < 0;
                                                       }) -
                                      state.items.begin());
    }
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(at), text);
    // An entry put at or before the selected one pushes it down: with selection 1, an insert at 1
    // makes it 2, and an insert at 2 leaves it. A negative selection never moves.
    if (state.selection >= static_cast<int>(at)) ++state.selection;
    notify_changed(hwnd, WindowChange::Control);
    return static_cast<LRESULT>(at);
}

int border_of(DWORD style) {
    return (style & WS_BORDER) ? 1 : 0;
}

// A list's height cut to its whole rows; the resize this makes comes back
// here at its height already.
void fit_whole_rows(HWND hwnd) {
    const Window* window = find_window(hwnd);
    if (!window || (window->style & LBS_NOINTEGRALHEIGHT)) return;
    const int height = integral_list_height(window->height, list_item_height(), border_of(window->style));
    if (height != window->height) MoveWindow(hwnd, window->x, window->y, window->width, height, TRUE);
}

LRESULT list_box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxState* state = control_state<ListBoxState>(hwnd);
    if (!state) return 0;
    if (message == WM_CREATE || message == WM_SIZE) {
        fit_whole_rows(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const bool notify = (find_window(hwnd)->style & LBS_NOTIFY) != 0;
    LRESULT result = 0;
    if (answer_string_list(hwnd, *state, kListBoxMessages, message, wParam, result)) return result;
    switch (message) {
        case LB_ADDSTRING:
            return add_string(hwnd, *state, string_param(lParam));
        case LB_GETTEXTLEN: {
            const int index = entry_index(wParam);
            return state->has(index) ? static_cast<LRESULT>(state->items[index].size()) : LB_ERR;
        }
        case LB_GETTEXT: {
            // The buffer is the caller's, of LB_GETTEXTLEN + 1 bytes at
            // least, as Windows asks.
            const int index = entry_index(wParam);
            char* buffer = const_cast<char*>(string_param(lParam));
            if (!state->has(index) || !buffer) return LB_ERR;
            const std::string& entry = state->items[index];
            std::memcpy(buffer, entry.c_str(), entry.size() + 1);
            return static_cast<LRESULT>(entry.size());
        }
        case kListSelectMessage:
        case kListDoubleClickMessage:
            if (user_chose(hwnd, *state, entry_index(wParam)) && notify)
                notify_parent(hwnd, message == kListSelectMessage ? LBN_SELCHANGE : LBN_DBLCLK);
            return 0;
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
    return ListBoxView{state->items, state->selection, list_item_height(),
                       border_of(find_window(hwnd)->style)};
}

int list_item_height() {
    Host* h = host();
    const std::optional<FontMetrics> font = h ? h->dialog_font_metrics() : std::nullopt;
    return std::max(font.value_or(default_font_metrics()).height, 1);
}

int integral_list_height(int height, int item_height, int border) {
    if (item_height <= 0) return height;
    const int rows = (height - 2 * border) / item_height;
    if (rows < 1) return height;
    return rows * item_height + 2 * border;
}

}  // namespace platform
