// The dialog "AboutBox": the program's name, version and purpose beside its
// icon.  No system menu: OK is the only way out.

#include "resources/dialog_templates.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DLGITEMTEMPLATE kAboutBoxItems[] = {
    {IDC_ABOUTVERSION, "STATIC", "Corvane, Version 2.1", 28, 6, 94, 9, kChild | SS_RIGHT},
    {IDC_ABOUTPURPOSE, "STATIC", "VOC. File Recorder/Player for the Creative Labs SoundBlaster", 11, 22, 101, 26,
     kChild | SS_CENTER},
    {IDC_ABOUTICON, "STATIC", "VANTO", 4, 3, 15, 16, kChild | SS_ICON},
    {IDOK, "BUTTON", "OK", 44, 77, 32, 12, kChild | WS_TABSTOP | BS_PUSHBUTTON},
};

}  // namespace

const DLGTEMPLATE AboutBoxDialog = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 70, 35, 124, 93, "About Corvane",
    kAboutBoxItems, sizeof kAboutBoxItems / sizeof kAboutBoxItems[0],
};
