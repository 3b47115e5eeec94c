// What a screen reader can read of a window: the text drawn in its client
// area, kept as it was drawn (each TextOut a piece at its place, dropped
// when a fill or an opaque text covers it), gathered into lines, and the
// names of its controls.  The rules are the core's, so every host reads
// the same; a host only exposes them.  Main thread only.
#pragma once

#include <string>
#include <vector>

#include "win16/user.h"

namespace platform {

struct ScreenLine {
    RECT rect;         // the line's cell, in the window's client coordinates
    std::string text;  // its pieces left to right, one space between them
};

// The lines of text in the window's client area, top to bottom: the text
// drawn there, with the text of any visible static child whose top is a
// drawn line's top (a value shown beside its painted caption), each run of
// pieces sharing a top making one line.
std::vector<ScreenLine> screen_lines(HWND hwnd);

// The name a screen reader gives a control: its text without mnemonic
// marks; for a control without text, the caption drawn nearest above it
// in its parent over the same columns (drawn text only, not the values
// beside it), without a closing colon.  Empty when there is none.
std::string accessible_name(HWND hwnd);

}  // namespace platform
