// Reading, writing and releasing the voice image.

#include "voice/voice_file.h"

#include <cstring>

#include "resources/messages.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_image.h"

// A file problem, told with the file's name in the program's error box.
static void FileError(LPCSTR szFormat) {
    char szMessage[PATHCHARS + 64];

    wsprintf(szMessage, szFormat, szFileName);
    MessageBox(hWnd, szMessage, "Corvane Error", MB_OK | MB_ICONSTOP);
}

int NotAFile(HWND hwndOwner, LPCSTR szPath, LPCSTR szShown) {
    char szMessage[PATHCHARS + 64];
    LPCSTR szText = NotAFileText(filekind(szPath));

    if (!szText) return 0;
    wsprintf(szMessage, szText, szShown);
    MessageBox(hwndOwner, szMessage, "Corvane Error", MB_OK | MB_ICONSTOP);
    return 1;
}

// szFilePath followed by szFileName.
static void FullFileName(LPSTR szFullFileName) {
    strcpy(szFullFileName, szFilePath);
    strcat(szFullFileName, szFileName);
}

// Reads wCount bytes into the image; 1 when every byte came.  _lread answers
// 0xFFFF both for its error and for a whole read of 65,535 bytes, so that
// one count goes in two transfers whose answers cannot be mistaken.
static int ReadBytes(HFILE hFile, FarPtr<char> lpPlace, WORD wCount) {
    WORD wFirst = wCount == 0xFFFF ? 0x8000 : wCount;
    WORD wRest = static_cast<WORD>(wCount - wFirst);

    if (_lread(hFile, lpPlace, wFirst) != wFirst) return 0;
    return wRest == 0 || _lread(hFile, lpPlace + wFirst, wRest) == wRest;
}

int ReadVoiceFile() {
    char szFullFileName[2 * PATHCHARS];
    OFSTRUCT of;
    HFILE hFile;
    WORD wRoomAhead, wRoomBehind;
    LONG lMaxLength;

    FullFileName(szFullFileName);
    // Not missing, so no prompt to insert it: say what it is instead.
    if (NotAFile(hWnd, szFullFileName, szFileName)) return 0;
    hFile = OpenFile(szFullFileName, &of, OF_READ | OF_CANCEL | OF_PROMPT);
    if (hFile == HFILE_ERROR) {
        FileError("Error opening file %s");
        return 0;
    }
    wRoomAhead = bVocFile ? 0 : SND_ROOM_AHEAD;
    wRoomBehind = bVocFile ? 0 : SND_ROOM_BEHIND;
    lMaxLength = bVocFile ? VOC_MAX_FILE_BYTES : SND_MAX_SAMPLES;

    lFileLength = filelength(hFile);
    if (lFileLength < 0) {
        _lclose(hFile);
        FileError("Error reading file %s");
        return 0;
    }
    // A longer file would not fit one segment, or one 16-bit transfer.
    if (lFileLength > lMaxLength) {
        _lclose(hFile);
        FileError("File %s is too large!");
        return 0;
    }
    dwDosMemoryData = GlobalDosAlloc(static_cast<DWORD>(lFileLength + wRoomAhead + wRoomBehind));
    if (dwDosMemoryData == 0) {
        MessageBox(hWnd, "No DOS memory available!", "Corvane Error", MB_OK | MB_ICONSTOP);
        _lclose(hFile);
        return 0;
    }
    wDataSelector = LOWORD(dwDosMemoryData);
    hDosMemoryData = LockSegment(wDataSelector);
    lpVoiceData = MAKELP<char>(wDataSelector, 0);

    // Fewer bytes than the file's length (it shrank, the device failed)
    // would leave the image's end as allocated: no image comes of it.
    if (!ReadBytes(hFile, lpVoiceData + wRoomAhead, static_cast<WORD>(lFileLength % 65536))) {
        _lclose(hFile);
        UnlockSegment(hDosMemoryData);
        GlobalDosFree(wDataSelector);
        FileError("Error reading file %s");
        return 0;
    }
    _lclose(hFile);
    return 1;
}

// Writes the voice's samples, as a ".SND" file holds them: the first
// block's and its continuations', at most SND_MAX_SAMPLES (as many as an
// image can hold); 1 when every byte was written.
static int WriteSamples(HFILE hFile) {
    SAMPLERUN run;
    LONG lWritten = 0;

    for (int bMore = FirstSampleRun(&run); bMore; bMore = NextSampleRun(&run)) {
        LONG lCount = run.lCount;
        if (lCount > SND_MAX_SAMPLES - lWritten) lCount = SND_MAX_SAMPLES - lWritten;
        if (lCount <= 0) continue;
        WORD wCount = static_cast<WORD>(lCount);
        FarPtr<char> lpBytes = MAKELP<char>(spDataBlockHeader.selector(), static_cast<WORD>(run.lOffset));
        if (_lwrite(hFile, lpBytes, wCount) != wCount) return 0;
        lWritten += lCount;
    }
    return 1;
}

int WriteVoiceData() {
    char szFullFileName[2 * PATHCHARS];
    OFSTRUCT of;
    HFILE hFile;
    WORD wCount;
    int bWritten;

    // Only a voice block has samples; bpDataBytes was never set for any
    // other first block.  Refused before the file is touched.
    if (!bVocFile && spDataBlockHeader->BlkType != 1) {
        MessageBox(hWnd, "No voice data to save as .SND!", "Corvane Error", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // An image of 65,536 bytes (the largest ".SND" wrapped) is more than
    // one transfer moves, and more than a ".VOC" file the program opens.
    if (bVocFile && lFileLength > VOC_MAX_FILE_BYTES) {
        FileError("File %s is too large!");
        return 0;
    }
    FullFileName(szFullFileName);
    if (NotAFile(hWnd, szFullFileName, szFileName)) return 0;
    hFile = OpenFile(szFullFileName, &of, OF_CREATE | OF_WRITE);
    if (hFile == HFILE_ERROR) {
        FileError("Error opening file %s");
        return 0;
    }
    if (bVocFile) {
        wCount = static_cast<WORD>(lFileLength % 65536);
        bWritten = _lwrite(hFile, lpVoiceData, wCount) == wCount;
    } else {
        bWritten = WriteSamples(hFile);
    }
    // The file layer replaces the old file only at a close that found every
    // write complete, so a failed save leaves the old file as it was.
    if (_lclose(hFile) != 0 || !bWritten) {
        FileError("Error writing file %s");
        return 0;
    }
    bDataSaved = 1;
    return 1;
}

void OfferToSave() {
    char szMessage[PATHCHARS + 32];

    bCancel = 0;
    // Only an image can be saved: without one there is nothing to ask about.
    if (bDataSaved || !bDataFileLoaded) return;
    wsprintf(szMessage, "File %s not saved. Save now?", szFileName);
    switch (MessageBox(hWnd, szMessage, "Corvane", MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL:
            bCancel = 1;
            break;
        case IDYES:
            // The Save leaves bCancel set when it did not save.
            SendMessage(hWnd, WM_COMMAND, IDM_SAVE, 0);
            break;
        default:
            break;
    }
}

void ReleaseVoiceData() {
    if (!bDataFileLoaded) return;
    UnlockSegment(hDosMemoryData);
    GlobalDosFree(wDataSelector);
    bDataFileLoaded = 0;
}

void New() {
    OfferToSave();
    if (!bCancel) ReleaseVoiceData();
}
