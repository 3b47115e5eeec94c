// The voice driver as the program uses it: loading "ct-voice.drv" into DOS
// memory and calling it in real mode through the DPMI host.
#pragma once

#include <ctvoice/ct_voice_interface.h>
#include <win16.h>

#pragma pack(push, 1)
// The DPMI real-mode call structure (function 0301h), 50 bytes.
struct RMODE_CALL {
    DWORD edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    WORD flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RMODE_CALL) == 50);

// Flags of the register block.
constexpr WORD CARRY_FLAG = 0x0001;
constexpr WORD INTERRUPT_FLAG = 0x0200;

extern DWORD dwDosMemoryDriver;  // segment high, selector low; 0 when no driver is loaded
extern WORD wDriverSelector;
extern WORD hDosMemoryDriver;
// The file the driver was loaded from, with its whole path: where saved
// settings go back to.
extern char szDriverFile[];

// Loads the driver and initialises the card; 1 when both went through.
int Init();
// Passes the register block into the driver; returns it as the driver left
// it, with the carry flag clear.  When the driver could not be entered (no
// driver loaded, or its entry is not one the DPMI host can run), nothing
// is called and the block comes back with the carry flag set and AX =
// 0xFFFF, which no function answers for success.
RMODE_CALL CT_VOICEDriver(RMODE_CALL rregs);
// Calls driver function wFunction (in BX) with the rest of the block as
// the caller filled it; returns the block as CT_VOICEDriver does.
RMODE_CALL CallDriver(RMODE_CALL rregs, WORD wFunction);
// 1 when the call that returned this block could not enter the driver.
int DriverCallFailed(const RMODE_CALL& rregs);
// Initialises the card (function 3) in the caller's register block, naming
// the main window as the one the card tells when its sound fails later.
RMODE_CALL InitialiseCard(RMODE_CALL rregs);
// What the program says when function 3 answers wResult (not 0), caption
// "CT-VOICE".
LPCSTR InitFailureText(WORD wResult);
// The card's notice (ctvoice::kCardFailsMessage) that a voice or a
// recording stopped because its sound could not go on: told as a failing
// card is.
void CardFails(HWND hwnd);
// The driver's status word, read once; 0 when no driver is loaded.
WORD DriverStatus();

// Puts this part's state back to its start, for tests.
void ResetDriverState();
