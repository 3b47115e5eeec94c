// The "SCROLLBAR" control as hosts and tests see it.
#pragma once

#include <optional>

#include "platform/surface.h"
#include "win16/types.h"

namespace platform {

struct ScrollBarView {
    bool vertical = false;
    int min = 0;
    int max = 0;
    int pos = 0;  // within min..max
};

// Nothing when the window is no scroll bar control.
std::optional<ScrollBarView> scroll_bar_view(HWND hwnd);

// Pixels along a bar from its start (its left, or a vertical bar's top),
// the end left out.
struct Span {
    int begin = 0;
    int end = 0;
    bool empty() const { return end <= begin; }
    friend bool operator==(const Span&, const Span&) = default;
};

// Where a scroll bar's parts lie along it, as Windows lays them out: an
// arrow box at each end and a thumb box, each as long as the bar is thick,
// the trough between the arrows, and the thumb in the trough in proportion
// to the position within the range.  A bar too short for two whole arrow
// boxes gives each half its length; a trough too short for the thumb, or
// an empty range, shows none, and then the trough has no page areas.
struct ScrollBarParts {
    Span line_up;    // the arrow box at the start: SB_LINEUP
    Span line_down;  // the arrow box at the end: SB_LINEDOWN
    Span trough;     // between the arrow boxes
    std::optional<Span> thumb;
    Span page_up;    // the trough before the thumb: SB_PAGEUP
    Span page_down;  // the trough after it: SB_PAGEDOWN
    friend bool operator==(const ScrollBarParts&, const ScrollBarParts&) = default;
};
ScrollBarParts scroll_bar_parts(int length, int thickness, int min, int max, int pos);

// The colours a scroll bar is drawn in: a grey trough; the arrow and
// thumb boxes raised (grey face, white top and left, dark grey bottom and
// right) inside a black border, the arrows black.
constexpr Rgb kScrollTrough{192, 192, 192};
constexpr Rgb kScrollBoxFace{192, 192, 192};
constexpr Rgb kScrollBoxHighlight{255, 255, 255};
constexpr Rgb kScrollBoxShadow{128, 128, 128};
constexpr Rgb kScrollFrame{0, 0, 0};

}  // namespace platform
