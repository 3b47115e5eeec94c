// "SCROLLBAR": scroll bar controls.  The thumb sits where the program puts
// it (SetScrollPos); the user's actions only tell the parent, with
// WM_HSCROLL (WM_VSCROLL for SBS_VERT): wParam the SB_ code, lParam the
// thumb position (for SB_THUMBTRACK and SB_THUMBPOSITION) low and the
// bar's handle high.

#include "platform/controls/scroll_bar.h"

#include <algorithm>

#include "controls.h"

namespace platform {
namespace {

struct ScrollBarState : ControlState {
    int min = 0;  // a new control's range is empty
    int max = 0;
    int pos = 0;
    int unanswered = 0;  // actions posted, not yet handed on
};

// The calls below serve scroll bar controls only (SB_CTL); windows' own
// scroll bars (WS_HSCROLL) are not made.
ScrollBarState* bar_of(HWND hwnd, int bar) {
    return bar == SB_CTL ? control_state<ScrollBarState>(hwnd) : nullptr;
}

LRESULT scroll_bar_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kScrollActionMessage: {
            const bool thumb = wParam == SB_THUMBTRACK || wParam == SB_THUMBPOSITION;
            const WORD position = thumb ? static_cast<WORD>(lParam) : 0;
            const bool vertical = (find_window(hwnd)->style & SBS_VERT) != 0;
            SendMessage(GetParent(hwnd), vertical ? WM_VSCROLL : WM_HSCROLL, wParam,
                        MAKELONG(position, hwnd));
            // Answered once the parent has had it; the bar may be gone.
            if (ScrollBarState* state = control_state<ScrollBarState>(hwnd); state && state->unanswered > 0)
                --state->unanswered;
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

SystemClassSpec scroll_bar_class() {
    return {"SCROLLBAR", scroll_bar_proc, CS_HREDRAW | CS_VREDRAW, -1,
            [] { return std::make_unique<ScrollBarState>(); }};
}

std::optional<ScrollBarView> scroll_bar_view(HWND hwnd) {
    const ScrollBarState* state = control_state<ScrollBarState>(hwnd);
    if (!state) return std::nullopt;
    return ScrollBarView{(find_window(hwnd)->style & SBS_VERT) != 0, state->min, state->max,
                         state->pos, state->unanswered};
}

void scroll_action_posted(HWND hwnd) {
    if (ScrollBarState* state = control_state<ScrollBarState>(hwnd)) ++state->unanswered;
}

ScrollBarParts scroll_bar_parts(int length, int thickness, int min, int max, int pos) {
    ScrollBarParts parts;
    length = std::max(length, 0);
    thickness = std::max(thickness, 0);
    const int arrow = std::min(thickness, length / 2);
    parts.line_up = {0, arrow};
    parts.line_down = {length - arrow, length};
    parts.trough = {arrow, length - arrow};
    const int room = parts.trough.end - parts.trough.begin - thickness;
    if (max <= min || thickness == 0 || room < 0) return parts;
    // Widened so that a wide range times a long trough cannot overflow.
    const long long offset = (static_cast<long long>(std::clamp(pos, min, max)) - min) * room /
                             (static_cast<long long>(max) - min);
    const int begin = parts.trough.begin + static_cast<int>(offset);
    parts.thumb = Span{begin, begin + thickness};
    parts.page_up = {parts.trough.begin, begin};
    parts.page_down = {begin + thickness, parts.trough.end};
    return parts;
}

ScrollBarPart scroll_bar_part_at(const ScrollBarParts& parts, int along) {
    auto in = [along](Span span) { return along >= span.begin && along < span.end; };
    if (in(parts.line_up)) return ScrollBarPart::LineUp;
    if (in(parts.line_down)) return ScrollBarPart::LineDown;
    if (parts.thumb && in(*parts.thumb)) return ScrollBarPart::Thumb;
    if (in(parts.page_up)) return ScrollBarPart::PageUp;
    if (in(parts.page_down)) return ScrollBarPart::PageDown;
    return ScrollBarPart::None;
}

bool page_repeat_goes_on(const ScrollBarParts& parts, ScrollBarPart pressed, int along,
                         bool inside) {
    if (pressed != ScrollBarPart::PageUp && pressed != ScrollBarPart::PageDown) return false;
    return inside && scroll_bar_part_at(parts, along) == pressed;
}

bool thumb_drag_holds(int length, int thickness, int along, int across) {
    // Widened so that no bar's size can overflow.
    const long long reach = static_cast<long long>(kThumbDragReach) * std::max(thickness, 0);
    return along >= -reach && along < length + reach && across >= -reach && across < thickness + reach;
}

}  // namespace platform

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL) {
    platform::ScrollBarState* state = platform::bar_of(hWnd, nBar);
    if (!state) return 0;
    const int previous = state->pos;
    state->pos = std::clamp(nPos, state->min, state->max);
    if (state->pos != previous) platform::notify_changed(hWnd, platform::WindowChange::Control);
    return previous;
}

int GetScrollPos(HWND hWnd, int nBar) {
    const platform::ScrollBarState* state = platform::bar_of(hWnd, nBar);
    return state ? state->pos : 0;
}

void SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL) {
    platform::ScrollBarState* state = platform::bar_of(hWnd, nBar);
    if (!state) return;
    // A reversed range is taken the right way round.
    if (nMinPos > nMaxPos) std::swap(nMinPos, nMaxPos);
    state->min = nMinPos;
    state->max = nMaxPos;
    state->pos = std::clamp(state->pos, state->min, state->max);
    platform::notify_changed(hWnd, platform::WindowChange::Control);
}

void GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    const platform::ScrollBarState* state = platform::bar_of(hWnd, nBar);
    if (lpMinPos) *lpMinPos = state ? state->min : 0;
    if (lpMaxPos) *lpMaxPos = state ? state->max : 0;
}
