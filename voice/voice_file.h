// Moving the voice image between disk and memory: reading a file into a
// fresh image, writing the image as ".VOC" or ".SND", and releasing it
// with the question whether to save it first.
#pragma once

#include <win16.h>

// 1 when szPath names something that is there but is no ordinary file (a
// directory, a FIFO, a device, a link to nothing); that is told in one box
// owned by hwndOwner, with szShown for the name.  0 for a file or nothing.
int NotAFile(HWND hwndOwner, LPCSTR szPath, LPCSTR szShown);
// Reads szFilePath + szFileName, as the file type bVocFile says, whole
// into a new image block.  1 when a file was read (SetPointers comes
// next), 0 when the read failed (reported).  Open asks for the name first
// (ReadVoiceData, app/commands.h).
int ReadVoiceFile();
// Writes the image to szFilePath + szFileName as ".VOC" or ".SND"
// (bVocFile).  1 when written, 0 (reported) when it failed.
int WriteVoiceData();
// Releases the image, first offering to save unsaved changes.  bCancel is
// 1 when the user cancelled (or the Save did not save) and the image stays;
// 0 when the image, if any, is released.  The driver must be stopped first.
void New();
// New in its two halves, for a caller that stops the driver only once the
// answer means the image goes.  OfferToSave asks about unsaved changes and
// saves on Yes; bCancel is 1 when the image must stay.  ReleaseVoiceData
// frees the image, if any.
void OfferToSave();
void ReleaseVoiceData();
