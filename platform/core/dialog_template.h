// Dialog templates turned into window records: a pure step, apart from the
// creation of the windows.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/static_text.h"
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

// The room a label's text leaves in its box, in dialog units: what keeps
// it clear of the field it names.
constexpr int kLabelGapUnits = 2;

// The base units a dialog is laid out in: the font's, its width widened a
// pixel at a time until every static text of the template that shows on
// one line (one that does not wrap, or a wrapping one whose box holds a
// single line of the font) fits its box with kLabelGapUnits to spare, as
// measured in the controls' font.  A template made for a font whose
// letters run narrower than this one's average keeps its texts whole so:
// "Packing Format" in 51 units lost its first letter's stem.  Paths (which
// give up their front), icons and texts the program sets later do not
// count; the height never changes.
DialogBaseUnits fitted_base_units(const DLGTEMPLATE& dialog, DialogBaseUnits font,
                                  const TextMeasure& measure);

}  // namespace platform
