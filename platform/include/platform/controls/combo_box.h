// The "COMBOBOX" control (a drop-down list) as hosts and tests see it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win16/types.h"
#include "win16/user.h"

namespace platform {

struct ComboBoxView {
    std::vector<std::string> items;
    int selection = -1;  // -1 for none
    int item_height = 0;   // the dropped list's rows, in pixels (list_item_height)
    bool integral = true;  // its rows whole: no CBS_NOINTEGRALHEIGHT
};

std::optional<ComboBoxView> combo_box_view(HWND hwnd);

// Where a drop-down list's list shows when it drops, in the screen's
// pixels: below its `field`, as wide, and as high as the box's window
// (the template's height, the field's among it) leaves below the field,
// rows of `item_height` inside a frame of `border` above and below; its
// rows cut to whole ones when `integral`, at least one and no more than
// its `count` entries need.  Where the screen's `free` area has no room
// for it below the field and more above, it shows above; it keeps within
// the free area across.
RECT combo_list_rect(const RECT& field, int window_height, int item_height, int border, int count,
                     bool integral, const RECT& free);

}  // namespace platform
