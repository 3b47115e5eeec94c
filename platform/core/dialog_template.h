// Dialog templates turned into window records: a pure step, apart from the
// creation of the windows.
#pragma once

#include <string>
#include <vector>

#include "win16/dialog.h"

namespace platform {

// The dialog font's base units: its average character width and height in
// pixels.  A dialog unit is a quarter of the one across, an eighth of the
// other down.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// Windows' MulDiv: number * numerator / denominator, rounded half away
// from zero.
int mul_div(int number, int numerator, int denominator);

struct ControlRecord {
    WORD id = 0;
    std::string class_name;
    std::string text;
    RECT rect;  // in pixels, in the dialog's client area
    DWORD style = 0;
};

struct DialogRecord {
    std::string caption;
    DWORD style = 0;
    RECT rect;  // the client area, in pixels from the owner's client origin
    std::vector<ControlRecord> controls;
};

DialogRecord layout_dialog(const DLGTEMPLATE& dialog, DialogBaseUnits units);

}  // namespace platform
