// DialogBox and EndDialog, the dialog-item calls and the focus.

#include "dialogs.h"

#include <cstring>

#include "controls/dialog_controls.h"
#include "dialog_template.h"
#include "platform/module.h"
#include "platform/surface.h"
#include "platform/window_view.h"
#include "string_params.h"
#include "window_events.h"

namespace platform {
namespace {

HWND focus_window = 0;

bool can_take_focus(HWND hwnd) {
    const Window* window = find_window(hwnd);
    return window && (window->style & WS_TABSTOP) && (window->style & WS_VISIBLE) &&
           !(window->style & WS_DISABLED);
}

std::string template_name_of(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name;
}

}  // namespace

HWND first_tab_stop(HWND dialog) {
    for (HWND child : child_windows(dialog))
        if (can_take_focus(child)) return child;
    return 0;
}

void move_focus(HWND dialog, bool backwards) {
    std::vector<HWND> stops;
    for (HWND child : child_windows(dialog))
        if (can_take_focus(child)) stops.push_back(child);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), focus_window);
    std::size_t index = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
    if (at != stops.end()) index = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    SetFocus(stops[index]);
}

void forget_focus(HWND hwnd) {
    if (focus_window == hwnd) focus_window = 0;
}

}  // namespace platform

using platform::control_state;
using platform::DialogState;
using platform::find_window;

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }
void FreeProcInstance(FARPROC) {}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
    const RESOURCEENTRY* resource = platform::find_resource(hInstance, RT_DIALOG, lpTemplateName);
    if (!resource || !resource->data || !lpDialogFunc) return -1;
    const auto& dialog = *static_cast<const DLGTEMPLATE*>(resource->data);
    platform::ensure_system_classes();
    platform::FontMetrics font = platform::host()->dialog_font_metrics().value_or(platform::default_font_metrics());
    platform::DialogRecord record = platform::layout_dialog(dialog, {font.average_char_width, font.height});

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

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    const WORD id = static_cast<WORD>(nIDDlgItem);
    for (HWND child : platform::child_windows(hDlg))
        if (GetWindowWord(child, GWW_ID) == id) return child;
    return 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        if (lpString && nMaxCount > 0) lpString[0] = 0;
        return 0;
    }
    return GetWindowText(item, lpString, nMaxCount);
}

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    if (HWND item = GetDlgItem(hDlg, nIDDlgItem)) SetWindowText(item, lpString);
}

void CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (HWND child : platform::child_windows(hDlg)) {
        const int id = GetWindowWord(child, GWW_ID);
        if (id >= nIDFirstButton && id <= nIDLastButton)
            SendMessage(child, BM_SETCHECK, id == nIDCheckButton ? 1 : 0, 0);
    }
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

HWND SetFocus(HWND hWnd) {
    // The focus is only ever set here: from then on it hears of its window's end.
    static const platform::WindowEventsListener listening{platform::forget_focus,
                                                          [] { platform::focus_window = 0; }};
    const HWND previous = platform::focus_window;
    if (hWnd && !IsWindow(hWnd)) return previous;
    if (hWnd == previous) return previous;
    platform::focus_window = hWnd;
    if (IsWindow(previous)) {
        SendMessage(previous, WM_KILLFOCUS, hWnd, 0);
        platform::notify_changed(previous, platform::WindowChange::Focus);
    }
    if (hWnd) {
        SendMessage(hWnd, WM_SETFOCUS, previous, 0);
        platform::notify_changed(hWnd, platform::WindowChange::Focus);
    }
    return previous;
}

HWND GetFocus() { return IsWindow(platform::focus_window) ? platform::focus_window : 0; }
