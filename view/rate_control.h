// The rate control: the scroll bar under the rate text sets the time
// constant of the current voice block, and with it the sampling rate.
#pragma once

#include <win16.h>

// The main window's WM_HSCROLL: wParam the SB_ code, the low word of
// lParam the thumb's position for SB_THUMBPOSITION and SB_THUMBTRACK.
// Returns 0.
LRESULT ScrollRate(WPARAM wParam, LPARAM lParam);
