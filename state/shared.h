// The program's shared state: the module-level variables that every part
// of the program reads and writes.  All 0 at start unless noted.  The
// bottom room: it includes and calls nothing of the program.
#pragma once

#include <win16.h>

// Room for a path or file name of the host (the Linux limit); the limits
// the user sees, such as the file dialog's 80 typed characters, stay.
constexpr int PATHCHARS = 4096;

extern int bDataFileLoaded;  // a finished voice image is in memory
extern int bDataSaved;       // starts 1: the image has no unsaved changes
extern int bRecord;          // a recording is prepared or running
extern int bPaused;          // playback is paused
extern int bCancel;          // the last command, question or dialog did not go through
extern int bVocFile;         // the file chosen last is ".VOC" (else ".SND")
extern int bOpen;            // the file name dialog serves opening (else saving)
extern int bExists;          // the chosen file exists

extern LONG lSamplingRate;   // starts 8000: current sampling rate in Hz
extern BYTE bPackingFormat;  // packing format index 0 to 10
extern LONG lFileLength;     // bytes of the image that a ".VOC" save writes

extern char szFileName[PATHCHARS];  // current file name, no directory
extern char szFilePath[PATHCHARS];  // directory of the current file, ending in a separator
extern char szLastFile[PATHCHARS];  // name under which the image was last opened or saved as
extern char szFileSpec[PATHCHARS];  // search spec of the file name dialog
extern char szFileOld[PATHCHARS];   // the file name before the dialog

extern HWND hWnd;             // the main window
extern HINSTANCE hInst;       // the program's instance
extern HWND hwndbutton[5];    // Play, Stop, Record, Pause, Start
extern HWND hwndscroll;       // rate scroll bar
extern HWND hwndstatic;       // rate text
extern WORD xsize, ysize;     // client size at the last paint
extern BYTE xchar, ychar;     // character width and height at the last paint

extern FarPtr<WORD> wpStatusWord;  // the driver's status word
extern FarPtr<char> lpVoiceDriver; // the driver image
extern LONG lDriverLength;         // its length in bytes

// Puts these variables back to their start values.  Each room above keeps
// its own variables and its own reset; ResetSharedState (app/reset.h)
// calls them all.
void ResetSharedVariables();
