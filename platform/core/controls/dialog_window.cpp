// The dialog window class: each message goes to the program's dialog
// procedure first and to default processing when the procedure leaves it.
// The dialog manager's keys arrive here.  Enter presses the push button
// that has the focus, else the default push button (the template's
// BS_DEFPUSHBUTTON, IDOK when it names none), and does nothing when that
// button is disabled; the press is the button's click command.  Escape is
// the command 2 (nothing closes by itself).  Tab moves the focus among the
// tab stops.

#include "dialog_controls.h"
#include "../dialogs.h"
#include "../focus.h"
#include "platform/controls/button.h"
#include "platform/window_view.h"

namespace platform {
namespace {

void tell_dialog(HWND dialog, WORD id) {
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}

bool is_push_button(HWND hwnd) {
    std::optional<ButtonView> view = button_view(hwnd);
    return view && (view->kind == ButtonKind::Push || view->kind == ButtonKind::DefaultPush);
}

// The first BS_DEFPUSHBUTTON among the dialog's controls, else IDOK.
WORD default_button_id(HWND dialog) {
    for (HWND child : child_windows(dialog)) {
        std::optional<ButtonView> view = button_view(child);
        if (view && view->kind == ButtonKind::DefaultPush) return GetWindowWord(child, GWW_ID);
    }
    return IDOK;
}

void press_enter(HWND dialog) {
    HWND button = GetFocus();
    WORD id = 0;
    if (button && GetParent(button) == dialog && is_push_button(button)) {
        id = GetWindowWord(button, GWW_ID);
    } else {
        id = default_button_id(dialog);
        // A dialog without that control still hears the command, as in Windows.
        button = GetDlgItem(dialog, id);
    }
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(button, BN_CLICKED));
}

LRESULT dialog_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = control_state<DialogState>(hwnd);
    if (message == kDialogKeyMessage) {
        switch (wParam) {
            case VK_RETURN: press_enter(hwnd); break;
            case VK_ESCAPE: tell_dialog(hwnd, IDCANCEL); break;
            case VK_TAB: move_focus(hwnd, lParam != 0); break;
            default: break;
        }
        return 0;
    }
    if (state && state->procedure) {
        const BOOL handled = state->procedure(hwnd, message, wParam, lParam);
        if (handled || message == WM_INITDIALOG) return handled;
    }
    switch (message) {
        case WM_CLOSE:
            // A close request is the Cancel command, which the dialog may ignore.
            tell_dialog(hwnd, IDCANCEL);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

SystemClassSpec dialog_class() {
    return {kDialogClassName, dialog_proc, 0, WHITE_BRUSH, [] { return std::make_unique<DialogState>(); }};
}

void notify_parent(HWND control, WORD code) {
    SendMessage(GetParent(control), WM_COMMAND, GetWindowWord(control, GWW_ID), MAKELONG(control, code));
}

}  // namespace platform
