// The About box.

#include "dialogs/about_dialog.h"

#include "state/shared.h"

// Shows a modal box: AboutBox waits inside DialogBox while ABOUTDLGPROC handles its messages,
// until EndDialog lets it return.
FARPROC lpfnAboutDlgProc;

void AboutBox(HWND hwnd) {
    lpfnAboutDlgProc = MakeProcInstance(ABOUTDLGPROC, hInst);
    DialogBox(hInst, "AboutBox", hwnd, lpfnAboutDlgProc);
    // Freed only after DialogBox returns, since the box's messages arrive through this pointer.
    FreeProcInstance(lpfnAboutDlgProc);
}

BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (wParam != IDOK) return FALSE;
            EndDialog(hDlg, 0);
            return TRUE;
        default:
            return FALSE;
    }
}
