// The dialog "SettingsBox" (resource 4 of the script): the card's IRQ and
// I/O base address, and the driver's version.

#include "resources/dialog_templates.h"

namespace {

// WS_CHILD puts a control inside the dialog and WS_VISIBLE shows it with the dialog; the type and
// the tab stop are added per control.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Plain radio buttons: the dialog's procedure checks them, not a click.
const DLGITEMTEMPLATE kSettingsBoxItems[] = {
    {IDC_VERSIONLABEL, "STATIC", "Driver Version", 49, 6, 50, 9, kChild | SS_LEFT},
    {IDC_IRQGROUP, "BUTTON", "IRQ Number", 9, 45, 47, 42, kChild | BS_GROUPBOX},
    {IDC_IRQ2, "BUTTON", "2", 14, 54, 16, 13, kChild | BS_RADIOBUTTON},
    {IDC_IRQ3, "BUTTON", "3", 14, 69, 20, 13, kChild | BS_RADIOBUTTON},
    {IDC_IRQ5, "BUTTON", "5", 35, 54, 20, 13, kChild | BS_RADIOBUTTON},
    {IDC_IRQ7, "BUTTON", "7", 35, 69, 20, 13, kChild | BS_RADIOBUTTON},
    {IDOK, "BUTTON", "OK", 38, 27, 32, 12, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {IDCANCEL, "BUTTON", "Cancel", 102, 27, 40, 12, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_IOGROUP, "BUTTON", "I/O Address (Hex)", 70, 45, 109, 42, kChild | BS_GROUPBOX},
    {IDC_IO210, "BUTTON", "210", 74, 55, 22, 11, kChild | BS_RADIOBUTTON},
    {IDC_IO240, "BUTTON", "240", 74, 70, 28, 11, kChild | BS_RADIOBUTTON},
    {IDC_IO220, "BUTTON", "220", 114, 55, 28, 11, kChild | BS_RADIOBUTTON},
    {IDC_IO250, "BUTTON", "250", 114, 70, 28, 11, kChild | BS_RADIOBUTTON},
    {IDC_IO230, "BUTTON", "230", 152, 55, 23, 10, kChild | BS_RADIOBUTTON},
    {IDC_IO260, "BUTTON", "260", 152, 70, 23, 10, kChild | BS_RADIOBUTTON},
    {IDC_DRIVERVERSION, "STATIC", "0000", 103, 6, 20, 9, kChild | SS_LEFT},
};

}  // namespace

// The count follows the array, at present 16 controls. OK and Cancel are the only ones with
// WS_TABSTOP, so Tab moves between these two. No control carries WS_GROUP, and a BS_GROUPBOX is
// just a drawn frame, so the template does not say which radio buttons exclude each other: the IRQ
// set and the address set have to be kept apart by code.
const DLGTEMPLATE SettingsBoxDialog = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 35, 181, 95, "SoundBlaster Settings",
    kSettingsBoxItems, sizeof kSettingsBoxItems / sizeof kSettingsBoxItems[0],
};
