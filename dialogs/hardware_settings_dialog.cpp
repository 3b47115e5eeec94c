#include "dialogs/hardware_settings_dialog.h"

#include <cstring>

#include "driver/ct_voice.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"

int bDriverSettingsChanged;
FARPROC lpfnHardSettingsDlgProc;

// The driver's own fields, pointed at when the dialog opens.
static FarPtr<WORD> wpIOAddr;
static FarPtr<BYTE> bpIRQ;
static FarPtr<WORD> wpInitFlag1;
static FarPtr<BYTE> bpInitFlag2;
// The choice in the dialog, written into the image at OK.
static WORD wIOAddr;
static BYTE bIRQ;
static BYTE irq[4];

// I/O addresses of the buttons IDC_IO210 to IDC_IO260, 16 apart.
constexpr WORD IOADDR_FIRST = 0x210;
constexpr WORD IOADDR_STEP = 0x10;

static BOOL InitHardSettings(HWND hDlg) {
    RMODE_CALL RealModeRegs = {};
    char szVersion[16];
    WORD wDriverVersion;

    bDriverSettingsChanged = 0;
    RealModeRegs = CallDriver(RealModeRegs, ctvoice::kDriverVersion);
    // A driver that could not be entered has no version to show: the
    // template's "0000" stays.
    if (!DriverCallFailed(RealModeRegs)) {
        wDriverVersion = LOWORD(RealModeRegs.eax);
        wsprintf(szVersion, "%u.%u", HIBYTE(wDriverVersion), LOBYTE(wDriverVersion));
        SetDlgItemText(hDlg, IDC_DRIVERVERSION, szVersion);
    }

    wpIOAddr = (lpVoiceDriver + ctvoice::kIoAddressOffset).as<WORD>();
    bpIRQ = (lpVoiceDriver + ctvoice::kIrqOffset).as<BYTE>();
    wpInitFlag1 = (lpVoiceDriver + ctvoice::kInitWordOffset).as<WORD>();
    bpInitFlag2 = (lpVoiceDriver + ctvoice::kInitByteOffset).as<BYTE>();

    wIOAddr = *wpIOAddr;
    bIRQ = *bpIRQ;
    irq[0] = 2, irq[1] = 3, irq[2] = 5, irq[3] = 7;

    // A value no button stands for leaves its group unchecked; OK then
    // writes it back as it was unless a button of the group is clicked.
    for (int i = 0; i < 4; i++)
        if (bIRQ == irq[i]) CheckRadioButton(hDlg, IDC_IRQ2, IDC_IRQ7, IDC_IRQ2 + i);
    for (int i = 0; i <= IDC_IO260 - IDC_IO210; i++)
        if (wIOAddr == IOADDR_FIRST + IOADDR_STEP * i) CheckRadioButton(hDlg, IDC_IO210, IDC_IO260, IDC_IO210 + i);
    return TRUE;
}

// Terminates the driver, writes the choice into its image and initialises
// the card with it.  The dialog closes only when that succeeds.
static BOOL HardSettingsOk(HWND hDlg) {
    RMODE_CALL RealModeRegs = {};

    RealModeRegs = CallDriver(RealModeRegs, ctvoice::kTerminate);
    *wpIOAddr = wIOAddr;
    *bpIRQ = bIRQ;
    *wpInitFlag1 = ctvoice::kInitWordValue;
    *bpInitFlag2 = ctvoice::kInitByteValue;
    RealModeRegs = InitialiseCard(RealModeRegs);
    WORD wResult = DriverCallFailed(RealModeRegs) ? 0xFFFF : LOWORD(RealModeRegs.eax);
    if (wResult == ctvoice::kInitOk) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    MessageBox(hWnd, InitFailureText(wResult), "CT-VOICE", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL HARDSETTINGSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_INITDIALOG:
            return InitHardSettings(hDlg);
        case WM_COMMAND:
            switch (wParam) {
                case IDC_IRQ2:
                case IDC_IRQ3:
                case IDC_IRQ5:
                case IDC_IRQ7:
                    bIRQ = irq[wParam - IDC_IRQ2];
                    CheckRadioButton(hDlg, IDC_IRQ2, IDC_IRQ7, wParam);
                    bDriverSettingsChanged = 1;
                    return TRUE;
                case IDC_IO210:
                case IDC_IO220:
                case IDC_IO230:
                case IDC_IO240:
                case IDC_IO250:
                case IDC_IO260:
                    wIOAddr = static_cast<WORD>(IOADDR_FIRST + IOADDR_STEP * (wParam - IDC_IO210));
                    CheckRadioButton(hDlg, IDC_IO210, IDC_IO260, wParam);
                    bDriverSettingsChanged = 1;
                    return TRUE;
                case IDOK:
                    return HardSettingsOk(hDlg);
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// The driver file to write: the file the driver was loaded from, so the
// next start finds the new settings wherever it starts; where that file
// cannot be written (installed read-only), a "ct-voice.drv" in the user's
// data directory, which the next start looks in before the installed one.
static HFILE CreateDriverFile(OFSTRUCT* pofDriver) {
    char szUserFile[PATHCHARS];
    static const char szDriverName[] = "/ct-voice.drv";

    if (szDriverFile[0]) {
        HFILE hFile = OpenFile(szDriverFile, pofDriver, OF_CREATE);
        if (hFile != HFILE_ERROR) return hFile;
    }
    if (!GetUserDataDirectory(szUserFile, sizeof szUserFile - sizeof szDriverName)) return HFILE_ERROR;
    strcat(szUserFile, szDriverName);
    return OpenFile(szUserFile, pofDriver, OF_CREATE);
}

// Writes the whole driver image.  The file layer replaces an earlier file
// only after a complete write, so a failure leaves it as it was.
static void SaveDriver() {
    OFSTRUCT ofDriver;
    HFILE hFile = CreateDriverFile(&ofDriver);
    if (hFile == HFILE_ERROR) {
        MessageBox(hWnd, "Error saving voice driver!", "Corvane Error", MB_OK | MB_ICONSTOP);
        return;
    }
    UINT wCount = static_cast<WORD>(lDriverLength);
    UINT wWritten = _lwrite(hFile, lpVoiceDriver, wCount);
    if (_lclose(hFile) != 0 || wWritten != wCount)
        MessageBox(hWnd, "Error saving voice driver!", "Corvane Error", MB_OK | MB_ICONSTOP);
}

void HardwareSettings(HWND hwnd) {
    SendMessage(hwnd, WM_COMMAND, ID_STOP, 0);
    // Without a driver image there is nothing to set (DOS memory ran out
    // at start-up).
    if (dwDosMemoryDriver == 0) {
        MessageBox(hWnd, "No voice driver in memory!", "Corvane Error", MB_OK | MB_ICONSTOP);
        bCancel = 1;
        return;
    }
    lpfnHardSettingsDlgProc = MakeProcInstance(HARDSETTINGSDLGPROC, hInst);
    bCancel = 0;
    int iResult = DialogBox(hInst, "SettingsBox", hwnd, lpfnHardSettingsDlgProc);
    FreeProcInstance(lpfnHardSettingsDlgProc);
    // Only a dialog that ended with a successful initialisation counts; one
    // that could not be made (-1) initialised nothing either.
    if (iResult != 1) {
        bCancel = 1;
        return;
    }
    if (bDriverSettingsChanged &&
        MessageBox(hWnd, "Save settings?", "Corvane", MB_YESNO | MB_ICONQUESTION) == IDYES)
        SaveDriver();
}
