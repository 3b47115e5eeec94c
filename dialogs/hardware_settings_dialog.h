// The hardware settings dialog "SETTINGSBOX" and the Hardware command
// (Settings > Hardware, and Init when the card fails at start-up): the
// card's IRQ and I/O address, written into the loaded driver image, the
// card initialised again with them, and on request the patched image
// saved as "ct-voice.drv" in the current directory.
#pragma once

#include <win16.h>

extern int bDriverSettingsChanged;  // a radio button was clicked in this showing
extern FARPROC lpfnHardSettingsDlgProc;

// The Hardware command: stops any voice, runs the dialog, and after a
// successful OK with a click on some radio button offers to save the
// driver.  bCancel is 1 afterwards unless the dialog initialised the card.
void HardwareSettings(HWND hwnd);
BOOL HARDSETTINGSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
