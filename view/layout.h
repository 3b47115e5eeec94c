// The button layout of the main window, in proportion to its client area.
#pragma once

#include <win16.h>

#include <limits>

// The products below are formed in floating point with a 64-bit
// significand, as the x87 did: 480 x 0.15 gives 71, since the double
// nearest 0.15 lies just below it.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the layout needs a 64-bit significand");

// size x factor, truncated toward zero.
int Proportion(WORD size, double factor);

struct BUTTONPLACE {
    int x, y, cx, cy;
};

// The place of button `index` (0 to 4: Play, Stop, Record, Pause, Start)
// in a client area of xsize x ysize pixels.
BUTTONPLACE ButtonPlace(int index, WORD xsize, WORD ysize);
