/*
 * Scales a template's dialog units to pixels and fills in defaults for missing strings, giving
 * plain records from which windows can be made. It creates no window itself.
 */
#include "dialog_template.h"

#include <cstdint>

namespace platform {
namespace {

RECT to_pixels(int x, int y, int cx, int cy, DialogBaseUnits units) {
    const int left = mul_div(x, units.x, 4);
    const int top = mul_div(y, units.y, 8);
    // The size is scaled apart from the position, so equal template sizes give equal pixel sizes
    // wherever they stand.
    return RECT{left, top, left + mul_div(cx, units.x, 4), top + mul_div(cy, units.y, 8)};
}

}  // namespace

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
