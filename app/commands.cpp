// The File and Edit commands.

#include "app/commands.h"

#include <cstring>

#include "dialogs/file_open_dialog.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_file.h"
#include "voice/voice_image.h"

// The main window is drawn anew at its next paint, with the flags the
// command leaves.
static void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

static void SendStop(HWND hwnd) { SendMessage(hwnd, WM_COMMAND, ID_STOP, 0); }

// Open around its read: stop, offer to save and release the old image,
// read a new one with Read, and show what came of it.
static void OpenWith(HWND hwnd, int (*Read)()) {
    SendStop(hwnd);
    New();
    if (bCancel) return;
    ShowWindow(hwndscroll, SW_HIDE);
    ShowWindow(hwndstatic, SW_HIDE);
    if (!Read() || !SetPointers()) {
        Repaint(hwnd);
        return;
    }
    ShowWindow(hwndscroll, SW_SHOWNORMAL);
    ShowWindow(hwndstatic, SW_SHOWNORMAL);
    strcpy(szLastFile, szFileName);
    Repaint(hwnd);
    bDataFileLoaded = 1;
    bDataSaved = 1;
}

int ReadVoiceData() {
    if (!ChooseVoiceFile(hWnd, 1)) return 0;
    return ReadVoiceFile();
}

void OpenFile(HWND hwnd) { OpenWith(hwnd, ReadVoiceData); }

// The name OpenFileNamed was given, taken apart only after New: the save
// New may start still needs the old szFilePath and szFileName.
static LPCSTR lpszNamedFile;

// Takes the name apart as the file name dialog would leave it: the
// directory (the current one for a relative name) ending in a separator,
// the bare name, and the file type from its extension.
static int ReadNamedFile() {
    char szFull[2 * PATHCHARS];
    LPCSTR pName = lpszNamedFile;
    std::size_t cbDir;

    szFull[0] = 0;
    if (pName[0] != '/') {
        if (!getcwd(szFull, PATHCHARS)) strcpy(szFull, ".");
        strcat(szFull, "/");
    }
    strncat(szFull, pName, sizeof szFull - strlen(szFull) - 1);
    pName = strrchr(szFull, '/') + 1;
    cbDir = static_cast<std::size_t>(pName - szFull);
    // No name this long can be opened here; say so as a failed open does.
    if (cbDir >= PATHCHARS || strlen(pName) >= PATHCHARS) {
        char szShown[81], szMessage[128];
        strncpy(szShown, pName, sizeof szShown - 1);
        szShown[sizeof szShown - 1] = 0;
        wsprintf(szMessage, "Error opening file %s", szShown);
        MessageBox(hWnd, szMessage, "Corvane Error", MB_OK | MB_ICONSTOP);
        return 0;
    }
    strcpy(szFileName, pName);
    szFull[cbDir] = 0;
    strcpy(szFilePath, szFull);
    std::size_t cbName = strlen(szFileName);
    bVocFile = !(cbName >= 4 && strnicmp(szFileName + cbName - 4, ".snd", 4) == 0);
    return ReadVoiceFile();
}

void OpenFileNamed(HWND hwnd, LPCSTR lpszName) {
    lpszNamedFile = lpszName;
    OpenWith(hwnd, ReadNamedFile);
    lpszNamedFile = nullptr;
}

int SameAsLastFile() {
    // A shorter szLastFile meets its end before the count: different.
    return strnicmp(szLastFile, szFileName, strlen(szFileName)) == 0;
}

void SaveFile(HWND hwnd) {
    SendStop(hwnd);
    if (bDataSaved || !bDataFileLoaded) return;
    if (!SameAsLastFile()) {
        SendMessage(hwnd, WM_COMMAND, IDM_SAVEAS, 0);
        return;
    }
    if (!WriteVoiceData()) bCancel = 1;
}

// The name, directory and type of the current file as they were before
// Save As: every way out of it that writes nothing puts all three back, so
// that a later Save writes where the image belongs, in the type it was
// read or saved in, and never into a file whose overwrite was declined.
static char szSaveAsName[PATHCHARS];
static char szSaveAsPath[PATHCHARS];
static int bSaveAsVocFile;

static void RestoreCurrentFile() {
    strcpy(szFileName, szSaveAsName);
    strcpy(szFilePath, szSaveAsPath);
    bVocFile = bSaveAsVocFile;
}

void SaveFileAs(HWND hwnd) {
    strcpy(szSaveAsName, szFileName);
    strcpy(szSaveAsPath, szFilePath);
    bSaveAsVocFile = bVocFile;
    // No brings the dialog back: another round, as if chosen anew.
    for (;;) {
        SendStop(hwnd);
        if (!bDataFileLoaded) return;
        bCancel = 0;
        if (!ChooseVoiceFile(hwnd, 0)) {
            bCancel = 1;
            RestoreCurrentFile();
            return;
        }
        if (!bExists) break;
        int nAnswer = MessageBox(hwnd, "File exists. Overwrite?", "Corvane", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (nAnswer == IDYES) break;
        // No starts over from the name before Save As; Cancel, or a quit
        // that closed the box, ends with it.
        RestoreCurrentFile();
        if (nAnswer != IDNO) {
            bCancel = 1;
            return;
        }
    }
    if (!WriteVoiceData()) {
        bCancel = 1;
        RestoreCurrentFile();
        return;
    }
    strcpy(szLastFile, szFileName);
    Repaint(hwnd);
}

void ExitProgram(HWND hwnd) {
    // The voice plays on through the question; a Cancel, or a save that
    // did not go through, leaves it playing.  Only an answer that lets the
    // image go stops it, before the release: the driver must not read a
    // freed block.
    OfferToSave();
    if (bCancel) return;
    SendStop(hwnd);
    ReleaseVoiceData();
    SendMessage(hwnd, WM_CLOSE, 0, 0);
}

void NotYetAvailable(HWND hwnd) {
    SendStop(hwnd);
    MessageBox(hwnd, "This function is not yet available.", "Corvane", MB_OK | MB_ICONASTERISK);
}
