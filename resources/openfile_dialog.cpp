// The dialog "OPENFILE": the file name dialog of Open and Save As.

#include "resources/dialog_templates.h"

namespace {

// Shared by the controls below: WS_CHILD places a control inside the dialog, WS_VISIBLE shows it
// with the dialog.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// BS_RADIOBUTTON does not check itself on a click, so code has to move the mark between .VOC and
// .SND. SS_NOPREFIX keeps an ampersand in a directory name as typed, and SS_PATHELLIPSIS shortens
// a path too wide for the field.
const DLGITEMTEMPLATE kOpenFileItems[] = {
    {IDC_STATIC, "STATIC", "Open File Name:", 2, 4, 76, 10, kChild | SS_LEFT},
    {IDC_FILENAME, "EDIT", "", 2, 18, 144, 12, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT},
    {IDC_STATIC, "STATIC", "Files in", 2, 40, 38, 10, kChild | SS_LEFT},
    {IDC_FILEDIR, "STATIC", "", 44, 40, 98, 12, kChild | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS},
    {IDC_FILELIST, "LISTBOX", "", 2, 54, 70, 58, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {IDOK, "BUTTON", "OK", 158, 16, 35, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, "BUTTON", "Cancel", 157, 39, 35, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_FILETYPE, "BUTTON", "File Type", 99, 62, 42, 49, kChild | BS_GROUPBOX},
    {IDC_VOCFILE, "BUTTON", ".VOC", 106, 75, 25, 12, kChild | BS_RADIOBUTTON},
    {IDC_SNDFILE, "BUTTON", ".SND", 105, 92, 32, 12, kChild | BS_RADIOBUTTON},
};

}  // namespace

// The count is taken from the array, so a control added there is included here too.
const DLGTEMPLATE OpenFileDialog = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 202, 124, "Open/Save Voice File",
    kOpenFileItems, sizeof kOpenFileItems / sizeof kOpenFileItems[0],
};
