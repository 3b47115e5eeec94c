#include "dialogs/file_open_dialog.h"

#include <cstring>

#include "resources/dialog_templates.h"
#include "state/shared.h"
#include "voice/voice_file.h"

// What the user may type into the name box.
constexpr int NAMECHARS = 80;

static char szDefExt[5];
static UINT wFileAttr;
static char curpath[PATHCHARS];  // the current directory when the dialog opened
static FARPROC lpfnFileOpenDlgProc;

// Makes the directory current again that was current when the dialog
// opened.
static void RestoreDirectory() {
    if (curpath[0] && chdir(curpath) != 0) curpath[0] = 0;
}

// Copies or appends with the buffer's size as the bound: a long pattern or
// extension is cut, never written past the end.
static void CopyName(LPSTR szTo, LPCSTR szFrom, std::size_t cbTo = PATHCHARS) {
    if (szTo == szFrom) return;
    std::size_t n = std::min(std::strlen(szFrom), cbTo - 1);
    std::memmove(szTo, szFrom, n);
    szTo[n] = 0;
}

static void AppendName(LPSTR szTo, LPCSTR szFrom, std::size_t cbTo = PATHCHARS) {
    std::size_t used = std::strlen(szTo);
    if (used + 1 < cbTo) CopyName(szTo + used, szFrom, cbTo - used);
}

int DoFileOpenDlg(HINSTANCE hInst, HWND hWnd, LPSTR szFileSpecIn, LPCSTR szDefExtIn, UINT wFileAttrIn,
                  LPSTR szFilePathOut, LPSTR szFileNameOut) {
    CopyName(szFileSpec, szFileSpecIn);
    CopyName(szDefExt, szDefExtIn, sizeof szDefExt);
    CopyName(szFileOld, szFileName);
    wFileAttr = wFileAttrIn;
    bExists = 0;
    lpfnFileOpenDlgProc = MakeProcInstance(FILEOPENDLGPROC, hInst);
    int iReturn = DialogBox(hInst, "OPENFILE", hWnd, lpfnFileOpenDlgProc);
    FreeProcInstance(lpfnFileOpenDlgProc);
    CopyName(szFilePathOut, szFilePath);
    CopyName(szFileNameOut, szFileName);
    return iReturn;
}

int ChooseVoiceFile(HWND hwndOwner, int bForOpen) {
    // The directory as the run time reports it, with no separator at its
    // end except at the root, then one of ours: at the root the pattern
    // starts with two.
    if (!getcwd(szFileSpec, sizeof szFileSpec - 8)) std::strcpy(szFileSpec, ".");
    std::strcat(szFileSpec, "/");
    std::strcat(szFileSpec, "*.voc");
    bOpen = bForOpen;
    return DoFileOpenDlg(hInst, hwndOwner, szFileSpec, ".voc", FILELISTATTR, szFilePath,
                         szFileName) == 1;
}

// A listing that went through: its pattern is the new search pattern, shown in
// the name box.
static void TakeListedSpec(HWND hDlg) {
    CopyName(szFileSpec, szFileName);
    SetDlgItemText(hDlg, IDC_FILENAME, szFileSpec);
}

// The directory a name was typed with: the listed directory, or the typed
// one when the name was typed with a directory in front of it.  Ends in a
// separator.
static void TakeFilePath(HWND hDlg, LPCSTR szTyped) {
    GetDlgItemText(hDlg, IDC_FILEDIR, szFilePath, PATHCHARS);
    std::size_t n = std::strlen(szFilePath);
    if (n == 0 || szFilePath[n - 1] != '/') AppendName(szFilePath, "/");
    LPCSTR pSlash = std::strrchr(szTyped, '/');
    if (!pSlash) return;
    char szDir[PATHCHARS];
    CopyName(szDir, szTyped, std::min<std::size_t>(PATHCHARS, static_cast<std::size_t>(pSlash - szTyped) + 2));
    if (szDir[0] == '/') szFilePath[0] = 0;
    AppendName(szFilePath, szDir);
}

// 1 when szName is, letter for letter, a file entry of the list: a file the
// user sees listed is that file, whatever its name holds ("*" or "?" too,
// which would make any other text a search pattern).
static int IsListedFile(HWND hDlg, LPCSTR szName) {
    char szEntry[PATHCHARS];
    HWND hwndList = GetDlgItem(hDlg, IDC_FILELIST);
    LRESULT nCount = SendMessage(hwndList, LB_GETCOUNT, 0, 0);

    for (LRESULT i = 0; i < nCount; i++) {
        LRESULT nEntry = SendMessage(hwndList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (nEntry < 1 || nEntry >= PATHCHARS) continue;
        SendMessage(hwndList, LB_GETTEXT, static_cast<WPARAM>(i), MAKELPSTR(szEntry));
        // Directories, the parent and drives are in brackets.
        if (szEntry[0] == '[' && szEntry[nEntry - 1] == ']') continue;
        if (std::strcmp(szEntry, szName) == 0) return 1;
    }
    return 0;
}

// A name found as no file: when it is there as something else (a FIFO, a
// device, a link to nothing), the box says so and the dialog stays open.
static int TellNotAFile(HWND hDlg, LPCSTR szTyped) {
    char szWithExt[PATHCHARS];
    if (NotAFile(hDlg, szTyped, szTyped)) return 1;
    if (!bOpen) return 0;  // Save As takes the name as typed
    CopyName(szWithExt, szTyped);
    AppendName(szWithExt, szDefExt);
    return NotAFile(hDlg, szWithExt, szWithExt);
}

static BOOL FileOpenOk(HWND hDlg) {
    char szTemp[PATHCHARS];
    ffblk fileinfo;
    // The whole text, however long: a listed name may be longer than the
    // user may type.
    GetDlgItemText(hDlg, IDC_FILENAME, szFileName, PATHCHARS);
    int nLen = static_cast<int>(std::strlen(szFileName));
    int bFound = IsListedFile(hDlg, szFileName);
    if (bFound) {
        CopyName(szTemp, szFileName);
        CopyName(fileinfo.ff_name, szFileName, sizeof fileinfo.ff_name);
    } else {
        char cLastChar = *AnsiPrev(szFileName, szFileName + nLen);
        // A name ending in the separator is a directory: list it with the search pattern.
        if (cLastChar == '/') AppendName(szFileName, szFileSpec);
        if (std::strchr(szFileName, '*') || std::strchr(szFileName, '?')) {
            if (DlgDirList(hDlg, szFileName, IDC_FILELIST, IDC_FILEDIR, wFileAttr, PATHCHARS))
                TakeListedSpec(hDlg);
            else
                MessageBeep(0);
            return TRUE;
        }
        if (DlgDirList(hDlg, szFileName, IDC_FILELIST, IDC_FILEDIR, wFileAttr, PATHCHARS)) {
            TakeListedSpec(hDlg);
            return TRUE;
        }
        szFileName[nLen] = 0;
        CopyName(szTemp, szFileName);
        bFound = findfirst(szFileName, &fileinfo, 0) == 0;
        if (!bFound) {
            AppendName(szFileName, szDefExt);
            bFound = findfirst(szFileName, &fileinfo, 0) == 0;
        }
        if (!bFound && TellNotAFile(hDlg, szTemp)) return TRUE;
    }
    if (bFound) {
        bExists = 1;
    } else if (bOpen) {
        MessageBeep(0);
        return TRUE;
    } else {
        bExists = 0;
        CopyName(szFileName, szTemp);
    }
    TakeFilePath(hDlg, szTemp);
    if (bExists) {
        CopyName(szFileName, fileinfo.ff_name);
    } else {
        // The new name without the directory it was typed with.
        LPCSTR pSlash = std::strrchr(szTemp, '/');
        CopyName(szFileName, pSlash ? pSlash + 1 : szTemp);
        OemToAnsi(szFileName, szFileName);
    }
    bVocFile = SendMessage(GetDlgItem(hDlg, IDC_VOCFILE), BM_GETCHECK, 0, 0) ? 1 : 0;
    RestoreDirectory();
    EndDialog(hDlg, 1);
    return TRUE;
}

static BOOL FileListCommand(HWND hDlg, WORD wNotify) {
    if (wNotify == LBN_SELCHANGE) {
        if (DlgDirSelect(hDlg, szFileName, IDC_FILELIST, PATHCHARS)) AppendName(szFileName, szFileSpec);
        SetDlgItemText(hDlg, IDC_FILENAME, szFileName);
    } else if (wNotify == LBN_DBLCLK) {
        if (DlgDirSelect(hDlg, szFileName, IDC_FILELIST, PATHCHARS)) {
            AppendName(szFileName, szFileSpec);
            DlgDirList(hDlg, szFileName, IDC_FILELIST, IDC_FILEDIR, wFileAttr, PATHCHARS);
            SetDlgItemText(hDlg, IDC_FILENAME, szFileSpec);
        } else {
            SetDlgItemText(hDlg, IDC_FILENAME, szFileName);
            SendMessage(hDlg, WM_COMMAND, IDOK, 0);
        }
    }
    return TRUE;
}

BOOL FILEOPENDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_INITDIALOG:
            if (!getcwd(curpath, sizeof curpath)) curpath[0] = 0;
            SendDlgItemMessage(hDlg, IDC_FILENAME, EM_LIMITTEXT, NAMECHARS, 0);
            DlgDirList(hDlg, szFileSpec, IDC_FILELIST, IDC_FILEDIR, wFileAttr, PATHCHARS);
            CheckRadioButton(hDlg, IDC_VOCFILE, IDC_SNDFILE, std::strstr(szFileSpec, ".VOC") ? IDC_VOCFILE : IDC_SNDFILE);
            if (!bOpen) SetDlgItemText(hDlg, IDC_STATIC, "Save File Name:");
            SetDlgItemText(hDlg, IDC_FILENAME, szFileSpec);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    return FileOpenOk(hDlg);
                case IDCANCEL:
                    RestoreDirectory();
                    CopyName(szFileName, szFileOld);
                    EndDialog(hDlg, 0);
                    return TRUE;
                case IDC_FILENAME:
                    if (HIWORD(lParam) == EN_CHANGE)
                        EnableWindow(GetDlgItem(hDlg, IDOK), SendMessage(LOWORD(lParam), WM_GETTEXTLENGTH, 0, 0) != 0);
                    return TRUE;
                case IDC_FILELIST:
                    return FileListCommand(hDlg, HIWORD(lParam));
                case IDC_VOCFILE:
                case IDC_SNDFILE:
                    CheckRadioButton(hDlg, IDC_VOCFILE, IDC_SNDFILE, wParam);
                    CopyName(szFileSpec, wParam == IDC_VOCFILE ? "*.VOC" : "*.SND");
                    DlgDirList(hDlg, szFileSpec, IDC_FILELIST, IDC_FILEDIR, wFileAttr, PATHCHARS);
                    SetDlgItemText(hDlg, IDC_FILENAME, szFileSpec);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}
