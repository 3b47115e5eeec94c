// Modal dialogs: DialogBox makes the dialog and its controls from the
// template, runs it in a loop of its own until EndDialog, and gives the
// owner and the focus back.  The dialog-item calls are dialog_items.cpp,
// the focus focus.cpp.

#include "dialogs.h"

#include "controls/dialog_controls.h"
#include "dialog_template.h"
#include "focus.h"
#include "message_box.h"
#include "platform/module.h"
#include "platform/surface.h"
#include "platform/window_view.h"

namespace platform {
namespace {

std::string template_name_of(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name;
}

}  // namespace
}  // namespace platform

using platform::control_state;
using platform::DialogState;

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }
void FreeProcInstance(FARPROC) {}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
    const RESOURCEENTRY* resource = platform::find_resource(hInstance, RT_DIALOG, lpTemplateName);
    if (!resource || !resource->data || !lpDialogFunc) return -1;
    const auto& dialog = *static_cast<const DLGTEMPLATE*>(resource->data);
    platform::ensure_system_classes();
    platform::FontMetrics font = platform::host()->dialog_font_metrics().value_or(platform::default_font_metrics());
    // The font's units, widened where a label of the template would not
    // show whole in them.
    const platform::DialogBaseUnits units = platform::fitted_base_units(
        dialog, {font.average_char_width, font.height}, platform::control_text_width);
    platform::DialogRecord record = platform::layout_dialog(dialog, units);

    // The dialog sits relative to its owner's top-left corner.
    RECT owner_rect{};
    if (auto owner = platform::window_view(platform::top_level_of(hWndParent))) owner_rect = owner->rect;
    const DWORD style = (record.style | WS_POPUP) & ~(WS_VISIBLE | WS_CHILD);
    HWND hDlg = CreateWindow(platform::kDialogClassName, record.caption.c_str(), style,
                             owner_rect.left + record.rect.left, owner_rect.top + record.rect.top,
                             record.rect.right - record.rect.left, record.rect.bottom - record.rect.top,
                             IsWindow(hWndParent) ? hWndParent : 0, 0, hInstance, nullptr);
    if (!hDlg) return -1;
    if (DialogState* state = control_state<DialogState>(hDlg)) {
        state->procedure = lpDialogFunc;
        state->template_name = platform::template_name_of(lpTemplateName);
    }
    for (const platform::ControlRecord& control : record.controls) {
        HWND child = CreateWindow(control.class_name.c_str(), control.text.c_str(), control.style,
                                  control.rect.left, control.rect.top, control.rect.right - control.rect.left,
                                  control.rect.bottom - control.rect.top, hDlg, control.id, hInstance, nullptr);
        if (!child) {
            DestroyWindow(hDlg);
            return -1;
        }
    }

    platform::OwnerDisabled owner(hWndParent);
    const HWND previous_focus = GetFocus();

    HWND first = platform::first_tab_stop(hDlg);
    if (SendMessage(hDlg, WM_INITDIALOG, first, 0) && first && IsWindow(first)) SetFocus(first);
    auto ended = [hDlg] {
        const DialogState* state = control_state<DialogState>(hDlg);
        return !state || state->ended;
    };
    if (!ended()) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        platform::host()->dialog_started(hDlg, control_state<DialogState>(hDlg)->template_name);
        platform::pump_until(ended);
    }
    // The loop ended on a pending quit: the dialog hears Cancel, as from
    // Escape, so that it cleans up and ends itself.  The quit stays pending
    // for the program's own loop.
    if (!ended()) SendMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(hDlg, IDCANCEL), BN_CLICKED));
    const DialogState* state = control_state<DialogState>(hDlg);
    // A dialog that did not end even so returns its unset result, 0.
    const int result = state && state->ended ? state->result : 0;
    // The owner comes back before the dialog goes, so it is what stays active.
    owner.restore();
    DestroyWindow(hDlg);
    if (IsWindow(previous_focus)) SetFocus(previous_focus);
    return result;
}

void EndDialog(HWND hDlg, int nResult) {
    DialogState* state = control_state<DialogState>(hDlg);
    if (!state || state->ended) return;
    state->ended = true;
    state->result = nResult;
    ShowWindow(hDlg, SW_HIDE);
}
