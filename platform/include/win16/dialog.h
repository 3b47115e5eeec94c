// Dialog boxes from templates, their controls ("EDIT", "LISTBOX",
// "COMBOBOX", radio buttons and group boxes), the dialog-item calls and the
// directory calls of dialogs, as the program calls them.
#pragma once

#include "win16/resources.h"
#include "win16/user.h"

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

// One control of a dialog template; positions and sizes in dialog units
// (a quarter of the dialog font's average character width, an eighth of
// its height).
struct DLGITEMTEMPLATE {
    WORD id = 0;
    LPCSTR className = nullptr;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"
    LPCSTR text = nullptr;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
};

// A dialog template, the data of an RT_DIALOG resource.  Without a font
// the dialog uses the system font.
struct DLGTEMPLATE {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    LPCSTR caption = nullptr;
    const DLGITEMTEMPLATE* items = nullptr;
    UINT itemCount = 0;
};

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = DLGPROC;

// Procedure instances: on this platform a procedure is its own instance.
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void FreeProcInstance(FARPROC lpProc);

// Runs the instance's dialog template `lpTemplateName` modally over
// hWndParent, which is disabled meanwhile; returns what EndDialog gave, or
// -1 when the dialog cannot be created.  Paint and timer messages keep
// reaching the program's windows while it runs.
int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc);
// Ends the dialog once its procedure returns; DialogBox then returns nResult.
void EndDialog(HWND hDlg, int nResult);

HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam);
// Copies at most nMaxCount - 1 characters and a zero; returns the count.
int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
// Checks nIDCheckButton and unchecks the other buttons from nIDFirstButton
// to nIDLastButton.
void CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);

HWND SetFocus(HWND hWnd);  // returns the window that had the focus
HWND GetFocus();

// Buttons beyond push buttons.
constexpr DWORD BS_CHECKBOX = 0x00000002;
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_RADIOBUTTON = 0x00000004;
constexpr DWORD BS_GROUPBOX = 0x00000007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;

// "EDIT": a single-line edit box.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
// wParam: the most characters the user may type (0: the default, 30,000).
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

// "LISTBOX".
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;  // rows may show in part
constexpr UINT LB_ADDSTRING = WM_USER + 1;
constexpr UINT LB_INSERTSTRING = WM_USER + 2;
constexpr UINT LB_DELETESTRING = WM_USER + 3;
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETCURSEL = WM_USER + 7;
constexpr UINT LB_GETCURSEL = WM_USER + 9;
constexpr UINT LB_GETTEXT = WM_USER + 10;
constexpr UINT LB_GETTEXTLEN = WM_USER + 11;
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;

// "COMBOBOX".
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;  // the dropped list's rows may show in part
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
constexpr WORD CBN_SELCHANGE = 1;
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;

// Strings travel in 32-bit lParams on this platform as handles into a
// table of the caller's strings: SendMessage with LB_ADDSTRING and the like
// takes MAKELPSTR(text), valid for the call.
LPARAM MAKELPSTR(LPCSTR text);

// Directory listing in dialogs.
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_READONLY = 0x0001;
constexpr UINT DDL_HIDDEN = 0x0002;
constexpr UINT DDL_SYSTEM = 0x0004;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_ARCHIVE = 0x0020;
constexpr UINT DDL_DRIVES = 0x4000;
constexpr UINT DDL_EXCLUSIVE = 0x8000;
// Lists the files of lpPathSpec into list box nIDListBox (subdirectories
// as "[name]" with DDL_DIRECTORY; this platform has no drives), makes the
// pattern's directory current, shows it in static nIDStaticPath and leaves
// only the pattern's file-name part, upper-cased, in lpPathSpec (which holds
// at least nPathSpecChars bytes).  A pattern without wildcards must name a
// directory.  Returns 0, changing nothing, when there is no such directory.
int DlgDirList(HWND hDlg, LPSTR lpPathSpec, int nIDListBox, int nIDStaticPath, UINT wFiletype,
               int nPathSpecChars = 80);
// Copies the list box's selected entry into lpString (at least nChars
// bytes): a directory as its name and '/', returning nonzero; a file as its
// name, returning 0.
BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox, int nChars = 80);

// Text here is UTF-8 throughout, so no character set conversion applies.
void OemToAnsi(LPCSTR lpOemStr, LPSTR lpAnsiStr);
// The character before lpCurrentChar (a whole UTF-8 character), or
// lpStart itself.
LPSTR AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrentChar);
