// The "STATIC" control as hosts and tests see it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win16/types.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

// How a text wider than the control shows: cut off at its end, or, for a
// path, its front given up to an ellipsis so the end shows.  Hosts measure;
// the text the window holds stays whole either way.
enum class TextOverflow { Clip, ElideFront };

// How a static's text falls into lines: wrapped at word boundaries to the
// control's width (SS_LEFT, SS_CENTER), broken only where the text has
// line breaks (SS_RIGHT, SS_LEFTNOWORDWRAP, a path), or one line whatever
// it holds (SS_SIMPLE).
enum class TextWrap { Words, LineBreaks, SingleLine };

struct StaticView {
    TextAlign align = TextAlign::Left;
    TextWrap wrap = TextWrap::Words;
    TextOverflow overflow = TextOverflow::Clip;
    // "&" marks the next letter as the mnemonic, unless SS_NOPREFIX: a
    // directory or file name shows its ampersands as they are.
    bool mnemonics = true;
    // SS_ICON: the icon its text names, 0 when its instance has none of that
    // name; hosts show the picture (icon_picture) and no text.
    HICON icon = 0;
    // The lines the text shows, top to bottom, each to be aligned as
    // `align` says: laid out here for the control's width, so every host
    // shows the same lines.  Lines below the control's height are clipped
    // by the host.  Empty for an icon.
    std::vector<std::string> lines;
};

// The width in pixels of a text as a host draws it.
using TextMeasure = std::function<int(std::string_view)>;

// The lines of `text` (mnemonics already taken out) laid out in `width`
// pixels.  "\r\n", "\n" and "\r" end a line except for SingleLine, which
// leaves them out.  Wrapping breaks a line after the last space that lets
// it fit; the spaces at the break show on neither line.  A word wider than
// the whole width is broken after its last character that fits, at least
// one character a line.  A width of 0 or less wraps nothing.
std::vector<std::string> static_text_lines(std::string_view text, TextWrap wrap, int width,
                                           const TextMeasure& measure);

// The text a label shows: with mnemonics, each "&" is dropped and "&&"
// shows one "&"; without them the text shows as it is.
std::string shown_static_text(std::string_view text, bool mnemonics = true);

// Nothing when the window is no static control.
std::optional<StaticView> static_view(HWND hwnd);

}  // namespace platform
