// The "LISTBOX" control as hosts and tests see it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win16/types.h"

namespace platform {

struct ListBoxView {
    std::vector<std::string> items;
    int selection = -1;  // -1 for none
    int item_height = 0;  // each row's, in pixels (list_item_height)
    int border = 0;       // the frame's thickness on every side (WS_BORDER: 1)
};

std::optional<ListBoxView> list_box_view(HWND hwnd);

// The height of a list's rows, a list box's and a drop-down list's: the
// height of the font the host shows controls in, as Windows takes the
// font's; the default font's without a host that says.
int list_item_height();

// The height a list of `height` pixels takes, rows of `item_height` inside
// a frame of `border` above and below: cut to the whole rows that fit, so
// none shows in part, as Windows cuts a list box without
// LBS_NOINTEGRALHEIGHT at its creation and at every resize.  A list too
// low for one whole row keeps its height.
int integral_list_height(int height, int item_height, int border);

}  // namespace platform
