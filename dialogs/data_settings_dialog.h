// The data settings dialog of Settings > Data File: the sampling rate and
// the packing format that the next recording takes, and that Ok writes at
// once into a voice block in memory.
#pragma once

#include <win16.h>

// The eleven packing formats, by their index in DataAttr1 and in the list.
constexpr int PACKINGFORMATS = 11;
extern const char* const szPackingFormats[PACKINGFORMATS];

// Command 32 (IDM_DATAFILE): runs "DATASETTINGS" modally over the main
// window; Ok keeps the typed rate within MINSAMPLINGRATE and
// MAXSAMPLINGRATE (voice/voice_image.h).  An edit of the rate or a pick of
// a format marks the voice changed, whether the dialog ended with Ok or
// Cancel.  Does not stop the driver.
void DataSettings(HWND hwnd);
BOOL DATASETTINGSDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
