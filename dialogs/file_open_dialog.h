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

// What the dialog lists beside the files: the drives and the directories
// to move through.
constexpr UINT FILELISTATTR = DDL_DRIVES | DDL_DIRECTORY;

// The file name dialog as Open (bForOpen 1) and Save As (0) run it, owned
// by hwndOwner: the ".voc" files of the current directory listed, ".voc"
// as the default extension, bOpen set for the dialog.  The choice lands in
// szFilePath and szFileName.  1 when a name was chosen, else 0.
int ChooseVoiceFile(HWND hwndOwner, int bForOpen);
BOOL FILEOPENDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
