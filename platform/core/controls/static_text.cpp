// "STATIC": text shown, left, centred or right-aligned in its rectangle
// (SS_LEFT, SS_CENTER, SS_RIGHT), on the window background.

#include "platform/controls/static_text.h"

#include "controls.h"
#include "win16/gdi.h"

namespace platform {
namespace {

struct StaticState : ControlState {};

TextAlign align_of(DWORD style) {
    switch (style & 0x0F) {
        case SS_CENTER:
            return TextAlign::Center;
        case SS_RIGHT:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

SystemClassSpec static_class() {
    return {"STATIC", static_proc, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH,
            [] { return std::make_unique<StaticState>(); }};
}

std::optional<StaticView> static_view(HWND hwnd) {
    if (!control_state<StaticState>(hwnd)) return std::nullopt;
    return StaticView{align_of(find_window(hwnd)->style)};
}

}  // namespace platform
