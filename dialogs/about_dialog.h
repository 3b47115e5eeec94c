// The About box of About... > About Corvane.
#pragma once

#include <win16.h>

// Command 41: runs "AboutBox" modally over the main window.  Does not stop
// the driver: a voice plays on while the box is open.
void AboutBox(HWND hwnd);
// Only OK (or Enter, which presses it) closes the box; Escape does not.
BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

extern FARPROC lpfnAboutDlgProc;
