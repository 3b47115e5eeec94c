// The "STATIC" control as hosts and tests see it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win16/types.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

// How a text wider than the control shows: cut off at its end, or, for a
// path, its front given up to an ellipsis so the end shows.  Hosts measure;
// the text the window holds stays whole either way.
enum class TextOverflow { Clip, ElideFront };

struct StaticView {
    TextAlign align = TextAlign::Left;
    TextOverflow overflow = TextOverflow::Clip;
    // "&" marks the next letter as the mnemonic, unless SS_NOPREFIX: a
    // directory or file name shows its ampersands as they are.
    bool mnemonics = true;
    // SS_ICON: the icon its text names, 0 when its instance has none of that
    // name; hosts show the picture (icon_picture) and no text.
    HICON icon = 0;
};

// The text a label shows: with mnemonics, each "&" is dropped and "&&"
// shows one "&"; without them the text shows as it is.
std::string shown_static_text(std::string_view text, bool mnemonics = true);

// Nothing when the window is no static control.
std::optional<StaticView> static_view(HWND hwnd);

}  // namespace platform
