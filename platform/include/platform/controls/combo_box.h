// The "COMBOBOX" control (a drop-down list) as hosts and tests see it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win16/types.h"

namespace platform {

struct ComboBoxView {
    std::vector<std::string> items;
    int selection = -1;  // -1 for none
};

std::optional<ComboBoxView> combo_box_view(HWND hwnd);

}  // namespace platform
