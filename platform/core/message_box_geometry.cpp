// Where a message box's icon, text and buttons go, in the pixels of the
// host's font, and where the box opens.  The measures are dialog units
// of that font (x: a quarter of the average character width, y: an
// eighth of the height), as a dialog template's are: the margins 8 units,
// the buttons 40 x 14 units at least and 8 units apart.

#include "platform/message_box_geometry.h"

#include <algorithm>

namespace platform {
namespace {

constexpr int kVgaWidth = 640;

// Dialog units to pixels, rounded.
int units_x(int units, const FontMetrics& font) {
    return (units * font.average_char_width + 2) / 4;
}
int units_y(int units, const FontMetrics& font) {
    return (units * font.height + 4) / 8;
}

RECT rect_at(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

}  // namespace

MessageBoxIcon message_box_icon(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONHAND: return MessageBoxIcon::Stop;
        case MB_ICONQUESTION: return MessageBoxIcon::Question;
        case MB_ICONEXCLAMATION: return MessageBoxIcon::Exclamation;
        case MB_ICONASTERISK: return MessageBoxIcon::Information;
        default: return MessageBoxIcon::None;
    }
}

const char* message_box_icon_name(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Stop: return "stop";
        case MessageBoxIcon::Question: return "question";
        case MessageBoxIcon::Exclamation: return "exclamation";
        case MessageBoxIcon::Information: return "information";
        case MessageBoxIcon::None: break;
    }
    return "none";
}

MessageBoxGeometry message_box_geometry(const MessageBoxLayout& layout, UINT flags,
                                        std::string_view text, const MessageBoxMetrics& metrics) {
    const FontMetrics& font = metrics.font;
    const int margin_x = units_x(8, font);
    const int margin_y = units_y(8, font);
    const int screen_width = metrics.screen_width > 0 ? metrics.screen_width : kVgaWidth;

    MessageBoxGeometry box;
    box.icon = message_box_icon(flags);
    const bool has_icon = box.icon != MessageBoxIcon::None;
    if (has_icon)
        box.icon_place = rect_at(margin_x, margin_y, kMessageBoxIconSize, kMessageBoxIconSize);

    // The text: beside the icon, in what is left of 5/8 of the screen.
    const int text_left = has_icon ? box.icon_place.right + margin_x : margin_x;
    const int widest_text = std::max(screen_width * 5 / 8 - text_left - margin_x, 1);
    box.lines = static_text_lines(text, TextWrap::Words, widest_text, metrics.measure);
    int text_width = 0;
    for (const std::string& line : box.lines) text_width = std::max(text_width, metrics.measure(line));
    const int text_height = static_cast<int>(box.lines.size()) * font.height;
    int text_top = margin_y;
    if (has_icon && text_height < kMessageBoxIconSize)
        text_top += (kMessageBoxIconSize - text_height) / 2;

    // The buttons: one size for all, wide enough for the widest label.
    int label_width = 0;
    for (const std::string& label : layout.labels)
        label_width = std::max(label_width, metrics.measure(shown_static_text(label)));
    const int button_width = std::max(units_x(40, font), label_width + 2 * font.average_char_width);
    const int button_height = units_y(14, font);
    const int gap = units_x(8, font);
    const int count = static_cast<int>(layout.buttons.size());
    const int row_width = count * button_width + std::max(count - 1, 0) * gap;

    const int content_bottom =
        std::max(text_top + text_height, has_icon ? static_cast<int>(box.icon_place.bottom) : 0);
    const int row_top = content_bottom + margin_y;
    box.client.width = std::max(text_left + text_width + margin_x, row_width + 2 * margin_x);
    box.client.height = row_top + button_height + margin_y;

    // Beside an icon the text starts after it; without one it is centred
    // in the box.
    box.align = has_icon ? TextAlign::Left : TextAlign::Center;
    box.text = RECT{text_left, text_top, box.client.width - margin_x, text_top + text_height};

    int left = (box.client.width - row_width) / 2;
    for (int i = 0; i < count; ++i) {
        box.buttons.push_back(rect_at(left, row_top, button_width, button_height));
        left += button_width + gap;
    }
    return box;
}

POINT message_box_place(const RECT& screen, Size outer) {
    const int screen_width = screen.right - screen.left;
    const int screen_height = screen.bottom - screen.top;
    return POINT{screen.left + std::max((screen_width - outer.width) / 2, 0),
                 screen.top + std::max((screen_height - outer.height) / 2, 0)};
}

}  // namespace platform
