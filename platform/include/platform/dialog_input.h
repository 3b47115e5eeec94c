// The user's input to dialogs and their controls, as hosts report it; like
// platform/input.h, each call posts and returns false, posting nothing,
// when the target cannot take input now.  Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "win16/types.h"

namespace platform {

enum class DialogKey { Enter, Escape, Tab, ShiftTab };

// The user's edit of an edit box's text, given as the whole new text and
// the caret after it, in bytes of `text`: what follows the caret was there
// before, and what the user put in before it is cut to the box's limit.
// By default the caret is at the end: the whole text is the user's.  The
// box tells its parent with EN_CHANGE when its text changed.
bool type_text(HWND edit, const std::string& text, std::size_t caret = std::string::npos);
// A key of the dialog manager, pressed in a dialog or one of its controls.
bool press_key(HWND window, DialogKey key);
// A click or a double-click on entry `index` of a list box.
bool click_list_item(HWND list_box, int index);
bool double_click_list_item(HWND list_box, int index);
// The user put the focus into a control (a click on it): it becomes the
// focus once the program runs.  False when it has the focus already.
bool take_focus(HWND control);
// The user picks entry `index` of a drop-down list.
bool choose_combo_item(HWND combo_box, int index);

}  // namespace platform
