// "BUTTON": push buttons.  A click (from the host's input) reaches the
// button's procedure, which tells the parent with WM_COMMAND: wParam the
// button's identifier, lParam its handle and BN_CLICKED.

#include "platform/controls/button.h"

#include "controls.h"

namespace platform {
namespace {

struct ButtonState : ControlState {};

// The button kind in the low four style bits; kinds beyond the push
// buttons are not made yet and behave as push buttons.
ButtonKind kind_of(DWORD style) {
    return (style & 0x0F) == BS_DEFPUSHBUTTON ? ButtonKind::DefaultPush : ButtonKind::Push;
}

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kButtonClickMessage: {
            const HWND parent = GetParent(hwnd);
            const WORD id = GetWindowWord(hwnd, GWW_ID);
            SendMessage(parent, WM_COMMAND, id, MAKELONG(hwnd, BN_CLICKED));
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

SystemClassSpec button_class() {
    return {"BUTTON", button_proc, CS_HREDRAW | CS_VREDRAW, -1,
            [] { return std::make_unique<ButtonState>(); }};
}

std::optional<ButtonView> button_view(HWND hwnd) {
    if (!control_state<ButtonState>(hwnd)) return std::nullopt;
    return ButtonView{kind_of(find_window(hwnd)->style)};
}

}  // namespace platform
