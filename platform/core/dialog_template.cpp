#include "dialog_template.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <strings.h>

#include "win16/user.h"

namespace platform {
namespace {

RECT to_pixels(int x, int y, int cx, int cy, DialogBaseUnits units) {
    const int left = mul_div(x, units.x, 4);
    const int top = mul_div(y, units.y, 8);
    // The size is scaled apart from the position, so equal template sizes give equal pixel sizes
    // wherever they stand.
    return RECT{left, top, left + mul_div(cx, units.x, 4), top + mul_div(cy, units.y, 8)};
}

// The widest line of a static's text that has to show on one line of its
// box at the font's height, or nothing when the static need not fit so.
std::optional<int> one_line_width(const DLGITEMTEMPLATE& item, DialogBaseUnits font,
                                  const TextMeasure& measure) {
    if (!item.className || ::strcasecmp(item.className, "STATIC") != 0 || !item.text || !*item.text)
        return std::nullopt;
    if ((item.style & SS_PATHELLIPSIS) == SS_PATHELLIPSIS) return std::nullopt;
    const DWORD type = item.style & 0x0F;
    const bool wraps = type == SS_LEFT || type == SS_CENTER;
    if (!wraps && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP) return std::nullopt;
    // A box of two lines or more takes a wrapped text's words on its lines.
    if (wraps && mul_div(item.cy, font.y, 8) >= 2 * font.y) return std::nullopt;
    const std::string shown = shown_static_text(item.text, (item.style & SS_NOPREFIX) == 0);
    int widest = 0;
    for (const std::string& line : static_text_lines(
             shown, type == SS_SIMPLE ? TextWrap::SingleLine : TextWrap::LineBreaks, 0, measure))
        widest = std::max(widest, measure(line));
    return widest;
}

}  // namespace

DialogBaseUnits fitted_base_units(const DLGTEMPLATE& dialog, DialogBaseUnits font,
                                  const TextMeasure& measure) {
    DialogBaseUnits units = font;
    if (units.x <= 0) return units;
    // Past four times the font's width a box is too narrow for any font.
    const int widest_unit = 4 * font.x;
    for (UINT i = 0; i < dialog.itemCount; ++i) {
        const DLGITEMTEMPLATE& item = dialog.items[i];
        const std::optional<int> text = one_line_width(item, font, measure);
        if (!text || item.cx <= kLabelGapUnits) continue;
        while (units.x < widest_unit &&
               mul_div(item.cx, units.x, 4) - mul_div(kLabelGapUnits, units.x, 4) < *text)
            ++units.x;
    }
    return units;
}

int mul_div(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t{number} * numerator;
    // Adding half the divisor before dividing rounds: 5 * 6 / 4 becomes (30 + 2) / 4 = 8. The sign
    // is put back last, so -5 gives -8. The 64-bit product cannot overflow.
    const std::int64_t half = std::int64_t{denominator < 0 ? -denominator : denominator} / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t quotient = magnitude / (denominator < 0 ? -denominator : denominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

DialogRecord layout_dialog(const DLGTEMPLATE& dialog, DialogBaseUnits units) {
    DialogRecord record;
    record.caption = dialog.caption ? dialog.caption : "";
    record.style = dialog.style;
    record.rect = to_pixels(dialog.x, dialog.y, dialog.cx, dialog.cy, units);
    for (UINT i = 0; i < dialog.itemCount; ++i) {
        const DLGITEMTEMPLATE& item = dialog.items[i];
        ControlRecord control;
        control.id = item.id;
        // An item without a class name becomes a static control.
        control.class_name = item.className ? item.className : "STATIC";
        control.text = item.text ? item.text : "";
        control.rect = to_pixels(item.x, item.y, item.cx, item.cy, units);
        // Every control of a dialog is its child.
        control.style = (item.style | WS_CHILD) & ~WS_POPUP;
        record.controls.push_back(std::move(control));
    }
    return record;
}

}  // namespace platform
