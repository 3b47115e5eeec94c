// The strings of a list box or a drop-down list and the entry chosen, with
// the messages both answer alike.  Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_controls.h"

namespace platform {

struct StringListState : ControlState {
    std::vector<std::string> items;
    int selection = -1;  // -1: none

    int count() const { return static_cast<int>(items.size()); }
    bool has(int index) const { return index >= 0 && index < count(); }
};

// An entry index in a 16-bit wParam: (WPARAM)-1 means none.
inline int entry_index(WPARAM wParam) { return static_cast<std::int16_t>(wParam); }

// The messages of the list's own: where a list box and a drop-down list
// differ only in their numbers and error value.
struct StringListMessages {
    UINT reset, set_selection, get_selection, count;
    LRESULT error;
};

// Answers one of those messages; false when `message` is none of them.
inline bool answer_string_list(HWND hwnd, StringListState& state, const StringListMessages& names,
                               UINT message, WPARAM wParam, LRESULT& result) {
    if (message == names.reset) {
        state.items.clear();
        state.selection = -1;
        notify_changed(hwnd, WindowChange::Control);
        result = 0;
    } else if (message == names.set_selection) {
        const int index = entry_index(wParam);
        state.selection = state.has(index) ? index : -1;
        notify_changed(hwnd, WindowChange::Control);
        result = state.has(index) ? index : names.error;
    } else if (message == names.get_selection) {
        result = state.selection >= 0 ? state.selection : names.error;
    } else if (message == names.count) {
        result = state.count();
    } else {
        return false;
    }
    return true;
}

// The user chose entry `index`: it becomes the selection.  False when there
// is no such entry.
inline bool user_chose(HWND hwnd, StringListState& state, int index) {
    if (!state.has(index)) return false;
    if (state.selection != index) {
        state.selection = index;
        notify_changed(hwnd, WindowChange::Control);
    }
    return true;
}

}  // namespace platform
