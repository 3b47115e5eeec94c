#include "dialogs/data_settings_dialog.h"

#include <cstdlib>

#include "resources/dialog_templates.h"
#include "state/shared.h"
#include "voice/voice_image.h"

const char* const szPackingFormats[PACKINGFORMATS] = {
    "8 bits unpacked",     "4 bits packed",       "2.5 bits packed",     "2 bits packed",
    "1 channel multi-DAC", "2 channel multi-DAC", "3 channel multi-DAC", "4 channel multi-DAC",
    "5 channel multi-DAC", "6 channel multi-DAC", "7 channel multi-DAC",
};

// What the user may type into the rate box, and what Ok reads of it: one
// character more, as the box may hold a longer text the program set.
constexpr int RATECHARS = 5;
constexpr int RATEREADCHARS = 6;

static int bDataSettingsChanged;  // the user edited the rate or picked a format
static FARPROC lpfnDataSettingsDlgProc;

void DataSettings(HWND hwnd) {
    lpfnDataSettingsDlgProc = MakeProcInstance(DATASETTINGSDLGPROC, hInst);
    DialogBox(hInst, "DATASETTINGS", hwnd, lpfnDataSettingsDlgProc);
    FreeProcInstance(lpfnDataSettingsDlgProc);
    // Even a Cancel after an edit counts: the settings the user saw changed.
    if (bDataSettingsChanged) bDataSaved = 0;
}

static void InitDataSettings(HWND hDlg) {
    char szRate[12];
    SendDlgItemMessage(hDlg, IDC_DATARATE, EM_LIMITTEXT, RATECHARS, 0);
    ltoa(lSamplingRate, szRate, 10);
    SetDlgItemText(hDlg, IDC_DATARATE, szRate);
    for (const char* szFormat : szPackingFormats)
        SendDlgItemMessage(hDlg, IDC_DATAFORMAT, CB_ADDSTRING, 0, MAKELPSTR(szFormat));
    // A format outside the list (a file's DataAttr1 may hold any byte)
    // selects nothing.
    SendDlgItemMessage(hDlg, IDC_DATAFORMAT, CB_SETCURSEL, bPackingFormat, 0);
    // Last: filling the controls notified us, and that is no edit.
    bDataSettingsChanged = 0;
}

static void DataSettingsOk(HWND hDlg) {
    char szRate[RATEREADCHARS + 1];
    // No selection reads as -1, which leaves 255.
    bPackingFormat = static_cast<BYTE>(SendDlgItemMessage(hDlg, IDC_DATAFORMAT, CB_GETCURSEL, 0, 0));
    GetDlgItemText(hDlg, IDC_DATARATE, szRate, sizeof szRate);
    // Blanks, a sign, digits; no digits read as 0.
    lSamplingRate = std::atol(szRate);
    if (lSamplingRate < MINSAMPLINGRATE) lSamplingRate = MINSAMPLINGRATE;
    if (lSamplingRate > MAXSAMPLINGRATE) lSamplingRate = MAXSAMPLINGRATE;
    if ((bDataFileLoaded || bRecord) && spDataBlockHeader->BlkType == 1) {
        BYTE n = TimeConstantFromRate(lSamplingRate);
        spDataBlockHeader->sr = n;
        spDataBlockHeader->DataAttr1 = bPackingFormat;
        bDataSaved = 0;
        // The scroll bar, the rate text and lSamplingRate follow the time
        // constant, so the rate becomes the one the card really plays.
        SendMessage(hWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(n, 0));
    }
    EndDialog(hDlg, 1);
}

BOOL DATASETTINGSDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitDataSettings(hDlg);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDC_DATARATE:
                    // Escape comes as this identifier too, without EN_CHANGE,
                    // and does nothing.
                    if (HIWORD(lParam) == EN_CHANGE) {
                        HWND hwndEdit = LOWORD(lParam);
                        EnableWindow(GetDlgItem(hDlg, IDOK), SendMessage(hwndEdit, WM_GETTEXTLENGTH, 0, 0) > 0);
                        bDataSettingsChanged = 1;
                    }
                    return FALSE;
                case IDC_DATAFORMAT:
                    if (HIWORD(lParam) == CBN_SELCHANGE) bDataSettingsChanged = 1;
                    return FALSE;
                case IDOK:
                    DataSettingsOk(hDlg);
                    return TRUE;
                case IDC_DATACANCEL:
                    EndDialog(hDlg, 0);
                    return FALSE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}
