// The "EDIT" control as hosts and tests see it; its text is the window's.
#pragma once

#include <optional>

#include "win16/types.h"

namespace platform {

struct EditView {
    int limit = 0;  // the most characters the user may type
};

std::optional<EditView> edit_view(HWND hwnd);

}  // namespace platform
