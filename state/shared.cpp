/*
 * Holds the one definition of each variable the header declares, and a reset that puts them back.
 * The start values stand in both places, so a changed initialiser needs the same change in the
 * reset.
 */
#include "state/shared.h"

int bDataFileLoaded;
int bDataSaved = 1;
int bRecord;
int bPaused;
int bCancel;
int bVocFile;
int bOpen;
int bExists;

LONG lSamplingRate = 8000;
BYTE bPackingFormat;
LONG lFileLength;

char szFileName[PATHCHARS];
char szFilePath[PATHCHARS];
char szLastFile[PATHCHARS];
char szFileSpec[PATHCHARS];
char szFileOld[PATHCHARS];

HWND hWnd;
HINSTANCE hInst;
HWND hwndbutton[5];
HWND hwndscroll;
HWND hwndstatic;
WORD xsize, ysize;
BYTE xchar, ychar;

FarPtr<WORD> wpStatusWord;
FarPtr<char> lpVoiceDriver;
LONG lDriverLength;

void ResetSharedVariables() {
    bDataFileLoaded = bRecord = bPaused = bCancel = bVocFile = bOpen = bExists = 0;
    bDataSaved = 1;
    lSamplingRate = 8000;
    bPackingFormat = 0;
    lFileLength = 0;
    // A zero first character makes each name an empty string; the characters behind it stay.
    szFileName[0] = szFilePath[0] = szLastFile[0] = szFileSpec[0] = szFileOld[0] = 0;
    hWnd = hInst = hwndscroll = hwndstatic = 0;
    for (HWND& h : hwndbutton) h = 0;
    xsize = ysize = 0;
    xchar = ychar = 0;
    wpStatusWord = {};
    lpVoiceDriver = {};
    lDriverLength = 0;
}
