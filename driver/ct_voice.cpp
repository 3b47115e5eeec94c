// Loading the voice driver into DOS memory, initialising the card through
// it, and the real-mode call every driver function goes through.

#include "driver/ct_voice.h"

#include <cstring>

#include "resources/resources.h"
#include "state/shared.h"

DWORD dwDosMemoryDriver;
WORD wDriverSelector;
WORD hDosMemoryDriver;
char szDriverFile[PATHCHARS];

// What a call that could not enter the driver returns.
static RMODE_CALL DriverNotEntered(RMODE_CALL rregs) {
    rregs.flags |= CARRY_FLAG;
    rregs.eax = (rregs.eax & 0xFFFF0000) | 0xFFFF;
    return rregs;
}

RMODE_CALL CT_VOICEDriver(RMODE_CALL rregs) {
    rregs.flags &= ~CARRY_FLAG;
    if (dwDosMemoryDriver == 0) return DriverNotEntered(rregs);
    rregs.cs = HIWORD(dwDosMemoryDriver);
    rregs.ip = 0;
    // The DPMI host supplies a real-mode stack; interrupts stay enabled
    // while the driver runs.
    rregs.ss = 0;
    rregs.sp = 0;
    rregs.flags |= INTERRUPT_FLAG;
    if (DPMI_CallRealModeProcedure(&rregs)) return DriverNotEntered(rregs);
    return rregs;
}

RMODE_CALL CallDriver(RMODE_CALL rregs, WORD wFunction) {
    rregs.ebx = wFunction;
    return CT_VOICEDriver(rregs);
}

int DriverCallFailed(const RMODE_CALL& rregs) {
    return (rregs.flags & CARRY_FLAG) ? 1 : 0;
}

LPCSTR InitFailureText(WORD wResult) {
    switch (wResult) {
        case ctvoice::kInitCardFails:
            return "Voice card fails!";
        case ctvoice::kInitIoAddressFails:
            return "I/O read-write fails!";
        case ctvoice::kInitIrqFails:
            return "IRQ for DMA fails!";
        default:
            // An answer the driver does not publish, or no answer at all
            // (a driver that could not be entered).
            return "Voice driver fails!";
    }
}

RMODE_CALL InitialiseCard(RMODE_CALL rregs) {
    rregs.edx = hWnd;
    return CallDriver(rregs, ctvoice::kInitialise);
}

void CardFails(HWND hwnd) {
    MessageBox(hwnd, InitFailureText(ctvoice::kInitCardFails), "CT-VOICE", MB_OK | MB_ICONEXCLAMATION);
}

WORD DriverStatus() {
    if (dwDosMemoryDriver == 0 || !wpStatusWord) return 0;
    return *wpStatusWord;
}

int Init() {
    OFSTRUCT ofDriver;
    RMODE_CALL RealModeRegs = {};

    HFILE hFile = OpenFile("ct-voice.drv", &ofDriver, OF_READ | OF_PROMPT | OF_CANCEL);
    if (hFile == HFILE_ERROR) {
        MessageBox(hWnd, "Voice driver not found!", "Corvane Error", MB_OK | MB_ICONSTOP);
        PostQuitMessage(0);
        return 0;
    }
    static_assert(sizeof ofDriver.szPathName <= PATHCHARS);
    strcpy(szDriverFile, ofDriver.szPathName);
    lDriverLength = filelength(hFile);
    // A file too short to hold the driver's fixed fields is no driver: the
    // program ends as it does when the file is missing.
    if (lDriverLength < ctvoice::kMinimumImageBytes) {
        _lclose(hFile);
        lDriverLength = 0;
        MessageBox(hWnd, "Voice driver not found!", "Corvane Error", MB_OK | MB_ICONSTOP);
        PostQuitMessage(0);
        return 0;
    }
    dwDosMemoryDriver = GlobalDosAlloc(static_cast<DWORD>(lDriverLength));
    if (dwDosMemoryDriver == 0) {
        _lclose(hFile);
        lDriverLength = 0;
        MessageBox(hWnd, "No DOS memory available!", "Corvane Error", MB_OK | MB_ICONSTOP);
        return 0;
    }
    wDriverSelector = LOWORD(dwDosMemoryDriver);
    hDosMemoryDriver = LockSegment(wDriverSelector);
    lpVoiceDriver = MAKELP<char>(wDriverSelector, 0);
    _lread(hFile, lpVoiceDriver, static_cast<UINT>(lDriverLength));
    _lclose(hFile);
    wpStatusWord = (lpVoiceDriver + ctvoice::kStatusWordOffset).as<WORD>();

    RealModeRegs = InitialiseCard(RealModeRegs);
    // A driver that could not be entered is never taken for initialised.
    if (!DriverCallFailed(RealModeRegs) && LOWORD(RealModeRegs.eax) == ctvoice::kInitOk) return 1;

    MessageBox(hWnd, "Error initializing voice card!", "Corvane Error", MB_OK | MB_ICONSTOP);
    SendMessage(hWnd, WM_COMMAND, IDM_HARDWARE, 0);
    return bCancel ? 0 : 1;
}

void ResetDriverState() {
    szDriverFile[0] = 0;
    dwDosMemoryDriver = 0;
    wDriverSelector = 0;
    hDosMemoryDriver = 0;
}
