// The dialog-item calls: a dialog's controls found by their identifier,
// and what the program asks of them through it.  Each works on any window
// with children, dialog or not, as in Windows.

#include "platform/window_view.h"
#include "win16/dialog.h"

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
