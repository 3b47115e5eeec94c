// The waveform view: the graph of the current voice block's samples, the
// file and rate lines above it and the place of the rate scroll bar and
// rate text, drawn in the main window's paint.
#pragma once

#include <win16.h>

// The view's part of WM_PAINT, after the buttons were placed: draws with
// the paint's context and places the scroll bar and the rate text.  Draws
// nothing while no voice image is loaded.
void PaintWaveform(HDC hdc);

// Draws the samples of the current voice block under two thirds of the
// client height, one column per pixel right of a sixteenth of the width.
// Returns 0.
int DrawGraph(HDC hdc);
