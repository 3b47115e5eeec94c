// The menu commands of File and Edit: Open, Save, Save As, Exit, and the
// four Edit entries that are not there yet.  Each runs inside WNDPROC; the
// ones that save leave bCancel set when nothing was saved, so that New,
// when it sent the Save, keeps the image.
#pragma once

#include <win16.h>

// Asks for a file through the file name dialog and reads it whole into a
// new image block.  1 when a file was read (SetPointers comes next), 0
// when the dialog was cancelled or the read failed (reported).
int ReadVoiceData();
// Command 12: releases the current image (offering to save it) and reads
// the file the user chooses; the scroll bar and rate text show only while
// an image is loaded.
void OpenFile(HWND hwnd);
// Open with the name given instead of the dialog's: what a file manager's
// double click starts the program with.  A relative name is taken in the
// current directory; ".snd" names raw samples, any other a ".VOC" file.
void OpenFileNamed(HWND hwnd, LPCSTR lpszName);
// Command 13: writes the image in place when it was last opened or saved
// under its current name, else goes through Save As; nothing to do when
// nothing changed.
void SaveFile(HWND hwnd);
// Command 14: asks for a name (and whether to overwrite an existing file)
// and writes the image there.
void SaveFileAs(HWND hwnd);
// Command 15: offers to save, then closes the main window.
void ExitProgram(HWND hwnd);
// Commands 21 to 24: stops the voice and says the entry is not there yet.
void NotYetAvailable(HWND hwnd);

// 1 when szLastFile names the same file as szFileName: the first
// strlen(szFileName) characters match, letters in either case.
int SameAsLastFile();
