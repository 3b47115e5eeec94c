// "STATIC": text shown, left, centred or right-aligned in its rectangle
// (SS_LEFT, SS_CENTER, SS_RIGHT), on the window background; a path that
// does not fit gives up its front (SS_PATHELLIPSIS); "&" marks a mnemonic
// unless SS_NOPREFIX.  SS_ICON shows the icon its text names instead.

#include "platform/controls/static_text.h"

#include "controls.h"
#include "win16/gdi.h"

namespace platform {
namespace {

struct StaticState : ControlState {};

TextAlign align_of(DWORD style) {
    switch (style & 0x0F) {
        case SS_CENTER:
            return TextAlign::Center;
        case SS_RIGHT:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

// The ellipsis styles share two bits; only the path's is ours.
constexpr DWORD kEllipsisMask = 0x0000C000;

TextOverflow overflow_of(DWORD style) {
    return (style & kEllipsisMask) == SS_PATHELLIPSIS ? TextOverflow::ElideFront : TextOverflow::Clip;
}

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

SystemClassSpec static_class() {
    return {"STATIC", static_proc, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH,
            [] { return std::make_unique<StaticState>(); }};
}

std::optional<StaticView> static_view(HWND hwnd) {
    if (!control_state<StaticState>(hwnd)) return std::nullopt;
    const Window* window = find_window(hwnd);
    const DWORD style = window->style;
    StaticView view{align_of(style), overflow_of(style), (style & SS_NOPREFIX) == 0};
    if ((style & 0x0F) == SS_ICON) view.icon = LoadIcon(window->instance, window->text.c_str());
    return view;
}

std::string shown_static_text(std::string_view text, bool mnemonics) {
    if (!mnemonics) return std::string(text);
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') shown += '&', ++i;
            continue;
        }
        shown += text[i];
    }
    return shown;
}

}  // namespace platform
