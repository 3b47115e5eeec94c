/*
 * Keeps drawing calls as a list of operations, in the order they were made, instead of painting
 * pixels. Fills, texts and lines each add one entry with its clip stored beside it, and nothing is
 * cut to that clip. Text is measured from a table of widths, so its boxes do not depend on a real
 * font.
 */
#include "platform/recording_surface.h"

namespace platform {

// Repeated texts stay repeated, and a text lying outside its clip is listed too.
std::vector<std::string> RecordingSurface::texts() const {
    std::vector<std::string> result;
    for (const DrawOp& op : ops_)
        if (op.kind == DrawOp::Kind::Text) result.push_back(op.text);
    return result;
}

// The first count only grows; the second returns to 0 when each begin has had its end.
void RecordingSurface::begin_drawing() {
    ++contexts_opened_;
    ++open_contexts_;
}

void RecordingSurface::end_drawing() {
    --open_contexts_;
}

void RecordingSurface::fill_rect(const RECT& rect, Rgb colour, const Clip& clip) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.rect = rect;
    op.colour = colour;
    op.clip = clip;
    ops_.push_back(std::move(op));
}

void RecordingSurface::text_out(int x, int y, std::string_view text, Rgb colour,
                                std::optional<Rgb> background, const Clip& clip) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.from = POINT{x, y};
    // The box follows from the measured text: three characters of width 8 at x = 10 end at 34.
    op.rect = RECT{x, y, x + text_width(text), y + metrics_.height};
    // The view may not outlive the call, so the record needs its own copy.
    op.text = std::string(text);
    op.colour = colour;
    op.background = background;
    op.clip = clip;
    ops_.push_back(std::move(op));
}

void RecordingSurface::line(int x0, int y0, int x1, int y1, Rgb colour, const Clip& clip) {
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.from = POINT{x0, y0};
    op.to = POINT{x1, y1};
    op.colour = colour;
    op.clip = clip;
    ops_.push_back(std::move(op));
}

int RecordingSurface::text_width(std::string_view text) const {
    int width = 0;
    for (char c : text) {
        // The cast keeps characters from 0x80 up from becoming negative indexes. A width of 0
        // means none was set, and the average is used.
        const int own = char_widths_[static_cast<unsigned char>(c)];
        width += own ? own : metrics_.average_char_width;
    }
    return width;
}

}  // namespace platform
