#include "view/layout.h"

int Proportion(WORD size, double factor) {
    return static_cast<int>(static_cast<long double>(size) * static_cast<long double>(factor));
}

BUTTONPLACE ButtonPlace(int index, WORD xsize, WORD ysize) {
    // Play, Stop and Record in one row; Pause under Stop; Start above Stop
    // at the top edge.
    static constexpr double xfactor[5] = {0.2, 0.4, 0.6, 0.4, 0.4};
    static constexpr double yfactor[5] = {0.15, 0.15, 0.15, 0.3, 0.0};
    if (index < 0 || index > 4) return BUTTONPLACE{0, 0, 0, 0};
    return BUTTONPLACE{Proportion(xsize, xfactor[index]), Proportion(ysize, yfactor[index]),
                       Proportion(xsize, 0.1), Proportion(ysize, 0.1)};
}
