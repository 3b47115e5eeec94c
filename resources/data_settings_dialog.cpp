// The dialog "DATASETTINGS": the sampling rate and packing format of
// Settings > Data File.  Neither button is the default push button, and the
// list is not sorted, so an entry's index is its packing format.

#include "resources/dialog_templates.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DLGITEMTEMPLATE kDataSettingsItems[] = {
    {IDC_DATARATELABEL, "STATIC", "Sampling Rate", 18, 33, 66, 12, kChild | SS_RIGHT},
    {IDC_DATAFORMATLABEL, "STATIC", "Packing Format", 0, 51, 51, 12, kChild | SS_RIGHT},
    {IDOK, "BUTTON", "Ok", 23, 8, 33, 13, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DATARATE, "EDIT", "EDIT", 90, 31, 36, 12, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT},
    {IDC_DATACANCEL, "BUTTON", "Cancel", 89, 8, 40, 13, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DATAFORMAT, "COMBOBOX", "COMBOBOX", 52, 49, 104, 48, kChild | CBS_HASSTRINGS | CBS_DROPDOWNLIST},
};

}  // namespace

// System-modal by its style; the hosts make it modal to its owner.
const DLGTEMPLATE DataSettingsDialog = {
    WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL, 65, 34, 156, 97, "Record",
    kDataSettingsItems, sizeof kDataSettingsItems / sizeof kDataSettingsItems[0],
};
