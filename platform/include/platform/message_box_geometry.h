// How a message box looks, decided once for every host that draws one:
// where its icon, its text's lines and its buttons go in its client area,
// in the pixels of the host's font, where the box opens on the screen, and
// the icons' pictures.  Pure functions; main thread only, as the rest of
// the window layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/static_text.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "win16/user.h"

namespace platform {

// The icon MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION or
// MB_ICONASTERISK names; None for no icon and for a value that names none.
enum class MessageBoxIcon { None, Stop, Question, Exclamation, Information };
MessageBoxIcon message_box_icon(UINT flags);
// Its name as tests read it: "stop", "question", "exclamation",
// "information", "none".
const char* message_box_icon_name(MessageBoxIcon icon);
// The icon's picture, 32 x 32 (XPM lines, as icon_picture gives them),
// drawn for this platform in Windows 3.0's manner; nullptr for None.
const char* const* message_box_icon_picture(MessageBoxIcon icon);

// The size of an icon, SM_CXICON x SM_CYICON.
constexpr int kMessageBoxIconSize = 32;

// What a layout is measured with.
struct MessageBoxMetrics {
    // The font the text and the labels are drawn in: its average
    // character width and its height give the margins, the gaps and the
    // buttons' size, as dialog units do.
    FontMetrics font;
    // The width of a text in that font, in pixels.
    TextMeasure measure;
    // The width of the screen the box opens on: the box keeps within 5/8
    // of it unless its buttons need more; 0 or less for VGA's 640.
    int screen_width = 0;
};

struct MessageBoxGeometry {
    // The text's lines as the static controls' rules break them
    // (static_text_lines: at spaces, a word longer than the line inside
    // it), shown one font height apart from the top of `text`, each
    // aligned in its width as `align` says.
    std::vector<std::string> lines;
    TextAlign align = TextAlign::Left;
    RECT text{};
    MessageBoxIcon icon = MessageBoxIcon::None;
    RECT icon_place{};  // empty without an icon
    // One for each of the layout's buttons, in its order: all of one size,
    // in a row centred under the text and the icon.
    std::vector<RECT> buttons;
    Size client;
};

// The box of `layout` (message_box_layout of `flags`) saying `text`.  The
// icon sits at the top left, the text beside it, left-aligned, centred on
// the icon's height when it is shorter; a box without an icon centres its
// text.  The text wraps where a longer line would make the box wider than
// 5/8 of the screen.
MessageBoxGeometry message_box_geometry(const MessageBoxLayout& layout, UINT flags,
                                        std::string_view text, const MessageBoxMetrics& metrics);

// The top left of a box whose frame is `outer`: centred on `screen` (the
// screen's free area, in the same coordinates), as Windows 3.0 opens its
// message boxes whoever owns them; a box larger than the screen keeps its
// top left on it, where its caption and system menu can be reached.
POINT message_box_place(const RECT& screen, Size outer);

}  // namespace platform
