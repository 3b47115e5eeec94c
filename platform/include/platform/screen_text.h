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
// marks; for a control without text (a scroll bar, an edit, a list), the
// caption before it in its parent: the nearest that ends left of it on its
// row (a label beside a field), else the one nearest above it over the
// same columns.  Captions are the text drawn in the parent and the static
// children made before the control that show text (a dialog template's
// labels), not the values shown beside a drawn caption; the name has no
// closing colon.  Empty when there is none.
std::string accessible_name(HWND hwnd);

}  // namespace platform
