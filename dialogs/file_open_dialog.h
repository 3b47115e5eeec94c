// The file name dialog of Open and Save As.
#pragma once

#include <win16.h>

// Runs the dialog "OPENFILE" with the search pattern, the default extension
// (with its dot) and the listing attributes; hands back the directory
// (ending in a separator) and the file name through the two buffers, which
// hold PATHCHARS bytes.  Sets bExists and bVocFile.  Returns 1 when the
// user chose a name with OK; 0 after Cancel, or when a quit message ended
// the dialog (which then cancelled itself); -1 when the dialog cannot be
// created.  Callers take only 1 as "a name was chosen", never any other
// value: the buffers then hold no new choice.
int DoFileOpenDlg(HINSTANCE hInst, HWND hWnd, LPSTR szFileSpecIn, LPCSTR szDefExtIn, UINT wFileAttrIn,
                  LPSTR szFilePathOut, LPSTR szFileNameOut);
BOOL FILEOPENDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
