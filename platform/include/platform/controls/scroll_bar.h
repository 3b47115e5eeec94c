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
    // The user's actions posted to the bar that it has not yet handed to
    // its parent: a host repeating a page waits for the program to have
    // taken the last one, as Windows' bar, which sends, always has.
    int unanswered = 0;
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

// The part of a bar laid out so that lies `along` pixels from its start.
enum class ScrollBarPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };
ScrollBarPart scroll_bar_part_at(const ScrollBarParts& parts, int along);

// While the button is held on a page area the bar pages again and again,
// until the thumb reaches the pointer: the page goes on while the pointer,
// `along` the bar and `inside` it across, is over the page area `pressed`
// of the bar as it stands now.  A pointer off the bar holds the repeat
// until it comes back.
bool page_repeat_goes_on(const ScrollBarParts& parts, ScrollBarPart pressed, int along,
                         bool inside);

// The first repeat of a held arrow or page area comes after the first
// delay, the next ones after the second.
constexpr int kScrollFirstRepeatMs = 250;
constexpr int kScrollRepeatMs = 50;

// How far from the bar, in the bar's thicknesses, the pointer may go while
// it drags the thumb.
constexpr int kThumbDragReach = 2;
// Whether a thumb drag holds with the pointer at `along` pixels from the
// bar's start and `across` from its near side (negative before the bar):
// within kThumbDragReach thicknesses of the bar on every side.  Beyond, the
// thumb shows back where the drag began, as in Windows, and a release
// there sets that place again; coming back takes the drag up again.
bool thumb_drag_holds(int length, int thickness, int along, int across);

// The colours a scroll bar is drawn in: a grey trough; the arrow and
// thumb boxes raised (grey face, white top and left, dark grey bottom and
// right) inside a black border, the arrows black.
constexpr Rgb kScrollTrough{192, 192, 192};
constexpr Rgb kScrollBoxFace{192, 192, 192};
constexpr Rgb kScrollBoxHighlight{255, 255, 255};
constexpr Rgb kScrollBoxShadow{128, 128, 128};
constexpr Rgb kScrollFrame{0, 0, 0};

}  // namespace platform
