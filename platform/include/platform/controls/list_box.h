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
};

std::optional<ListBoxView> list_box_view(HWND hwnd);

}  // namespace platform
