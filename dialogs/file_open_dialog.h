// The file name dialog of Open and Save As.
#pragma once

#include <win16.h>

// Runs the dialog "OPENFILE" with the search pattern, the default extension
// (with its dot) and the listing attributes; hands back the directory
// (ending in a separator) and the file name through the two buffers, which
// hold PATHCHARS bytes.  Sets bExists and bVocFile.  Returns 1 after OK, 0
// after Cancel, -1 when the dialog cannot be created.
int DoFileOpenDlg(HINSTANCE hInst, HWND hWnd, LPSTR szFileSpecIn, LPCSTR szDefExtIn, UINT wFileAttrIn,
                  LPSTR szFilePathOut, LPSTR szFileNameOut);
BOOL FILEOPENDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
