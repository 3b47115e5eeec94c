// The voice driver as the program uses it: loading "ct-voice.drv" into DOS
// memory and calling it in real mode through the DPMI host.
#pragma once

#include <win16.h>

#pragma pack(push, 1)
// The DPMI real-mode call structure (function 0301h), 50 bytes.
struct RMODE_CALL {
    DWORD edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    WORD flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RMODE_CALL) == 50);

extern DWORD dwDosMemoryDriver;  // segment high, selector low
extern WORD wDriverSelector;
extern WORD hDosMemoryDriver;

// Loads the driver and initialises the card; 1 when both went through.
int Init();
// Passes the register block into the driver; returns it as the driver left it.
RMODE_CALL CT_VOICEDriver(RMODE_CALL rregs);
