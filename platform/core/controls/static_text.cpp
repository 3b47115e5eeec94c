// "STATIC": text shown, left, centred or right-aligned in its rectangle
// (SS_LEFT, SS_CENTER, SS_RIGHT), left and centred text wrapped at words to
// its width, on the window background; SS_RIGHT, SS_LEFTNOWORDWRAP and
// SS_SIMPLE do not wrap; a path
// that does not fit gives up its front (SS_PATHELLIPSIS); "&" marks a
// mnemonic unless SS_NOPREFIX.  SS_ICON shows the icon its text names
// instead.

#include "platform/controls/static_text.h"

#include "controls.h"
#include "platform/host.h"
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

TextWrap wrap_of(DWORD style) {
    if ((style & 0x0F) == SS_SIMPLE) return TextWrap::SingleLine;
    // A path keeps to its one line; its front gives way instead.
    if (overflow_of(style) == TextOverflow::ElideFront) return TextWrap::LineBreaks;
    // A right-aligned label (the program's sit left of the field they name)
    // keeps to one line: where the host's font is wider than the one its
    // template was made for, a wrapped second line would show only in part
    // ("Packing Format" in 51 units and 12 high); a dialog's units grow
    // until its one line fits (fitted_base_units).
    switch (style & 0x0F) {
        case SS_LEFT:
        case SS_CENTER:
            return TextWrap::Words;
        default:
            return TextWrap::LineBreaks;
    }
}

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An icon static takes the icon's size, whatever its template says, so
    // the picture shows whole: a template's dialog units rarely come out at
    // the icon's pixels.
    if (message == WM_CREATE) {
        // Nothing is drawn yet and the program has not seen the size: the
        // window simply takes it, and the host hears.
        Window* window = find_window(hwnd);
        if (window && (window->style & 0x0F) == SS_ICON &&
            LoadIcon(window->instance, window->text.c_str())) {
            window->width = window->client_width = GetSystemMetrics(SM_CXICON);
            window->height = window->client_height = GetSystemMetrics(SM_CYICON);
            notify_changed(hwnd, WindowChange::Geometry);
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int control_text_width(std::string_view text) {
    if (Host* h = host())
        if (std::optional<int> width = h->control_text_width(text)) return *width;
    int characters = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return characters * default_font_metrics().average_char_width;
}

SystemClassSpec static_class() {
    return {"STATIC", static_proc, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH,
            [] { return std::make_unique<StaticState>(); }};
}

std::optional<StaticView> static_view(HWND hwnd) {
    if (!control_state<StaticState>(hwnd)) return std::nullopt;
    const Window* window = find_window(hwnd);
    const DWORD style = window->style;
    StaticView view;
    view.align = align_of(style);
    view.wrap = wrap_of(style);
    view.overflow = overflow_of(style);
    view.mnemonics = (style & SS_NOPREFIX) == 0;
    if ((style & 0x0F) == SS_ICON) {
        view.icon = LoadIcon(window->instance, window->text.c_str());
        return view;
    }
    view.lines = static_text_lines(shown_static_text(window->text, view.mnemonics), view.wrap,
                                   window->client_width, control_text_width);
    return view;
}

}  // namespace platform
