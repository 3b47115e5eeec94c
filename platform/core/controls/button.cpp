// "BUTTON": push buttons, check boxes, radio buttons and group boxes.  A
// click (from the host's input) reaches the button's procedure, which
// tells the parent with WM_COMMAND: wParam the button's identifier, lParam
// its handle and BN_CLICKED.  Plain radio buttons and check boxes do not
// check themselves: the program checks them (BM_SETCHECK,
// CheckRadioButton).  Automatic ones do, and an automatic radio button
// unchecks the automatic radio buttons beside it.  A group box takes no
// clicks.

#include "platform/controls/button.h"

#include "controls.h"
#include "win16/dialog.h"

namespace platform {
namespace {

struct ButtonState : ControlState {
    int check = 0;
};

ButtonKind kind_of(DWORD style) {
    switch (style & 0x0F) {
        case BS_DEFPUSHBUTTON: return ButtonKind::DefaultPush;
        case BS_CHECKBOX: return ButtonKind::CheckBox;
        case BS_AUTOCHECKBOX: return ButtonKind::AutoCheckBox;
        case BS_RADIOBUTTON: return ButtonKind::Radio;
        case BS_AUTORADIOBUTTON: return ButtonKind::AutoRadio;
        case BS_GROUPBOX: return ButtonKind::GroupBox;
        default: return ButtonKind::Push;
    }
}

void set_check(HWND hwnd, int check) {
    ButtonState* state = control_state<ButtonState>(hwnd);
    if (!state || state->check == check) return;
    state->check = check;
    notify_changed(hwnd, WindowChange::Control);
}

// An automatic radio button checks itself and unchecks the automatic
// radio buttons among its parent's other children.
void check_auto_radio(HWND hwnd) {
    for (HWND sibling : window_manager().windows.at(GetParent(hwnd))->children)
        if (sibling != hwnd && control_state<ButtonState>(sibling) &&
            kind_of(find_window(sibling)->style) == ButtonKind::AutoRadio)
            set_check(sibling, 0);
    set_check(hwnd, 1);
}

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* state = control_state<ButtonState>(hwnd);
    if (!state) return 0;
    const ButtonKind kind = kind_of(find_window(hwnd)->style);
    switch (message) {
        case kButtonClickMessage: {
            if (kind == ButtonKind::GroupBox) return 0;
            if (kind == ButtonKind::AutoCheckBox) set_check(hwnd, state->check ? 0 : 1);
            if (kind == ButtonKind::AutoRadio && find_window(GetParent(hwnd))) check_auto_radio(hwnd);
            const HWND parent = GetParent(hwnd);
            const WORD id = GetWindowWord(hwnd, GWW_ID);
            SendMessage(parent, WM_COMMAND, id, MAKELONG(hwnd, BN_CLICKED));
            return 0;
        }
        case BM_GETCHECK:
            return state->check;
        case BM_SETCHECK:
            if (kind != ButtonKind::Push && kind != ButtonKind::DefaultPush && kind != ButtonKind::GroupBox)
                set_check(hwnd, wParam ? 1 : 0);
            return 0;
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
    const ButtonState* state = control_state<ButtonState>(hwnd);
    if (!state) return std::nullopt;
    return ButtonView{kind_of(find_window(hwnd)->style), state->check != 0};
}

}  // namespace platform
