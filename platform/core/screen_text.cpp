// The text drawn into windows, as a screen reader reads it (see
// platform/screen_text.h), and the names of controls that have no text of
// their own.

#include "screen_text.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/static_text.h"
#include "platform/screen_text.h"
#include "window_events.h"
#include "window_manager.h"

namespace platform {
namespace {

// One drawn string with its whole cell, kept unclipped even when a clip hid part of it.
struct Piece {
    RECT cell;
    std::string text;
};

struct WindowText {
    std::vector<Piece> pieces;
    std::vector<ScreenLine> told;  // the lines the host last heard of
    bool touched = false;          // drawn into since then
};

void forget_window_text(HWND hwnd);
void reset_window_text();

// The listener is built on the first call, so a window's entry is dropped when it is destroyed and
// the table is emptied on a reset.
std::map<HWND, WindowText>& table() {
    static std::map<HWND, WindowText> texts;
    static const WindowEventsListener listening{forget_window_text, reset_window_text};
    return texts;
}

void forget_window_text(HWND hwnd) {
    table().erase(hwnd);
}

void reset_window_text() {
    table().clear();
}

// Edges are half-open: cells spanning 0 to 10 and 10 to 20 touch but do not overlap.
bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// When the two do not meet, the result has its edges crossed; cover() discards such a rectangle
// through empty().
RECT within(const RECT& rect, const Clip& clip) {
    if (!clip) return rect;
    return RECT{std::max(rect.left, clip->left), std::max(rect.top, clip->top),
                std::min(rect.right, clip->right), std::min(rect.bottom, clip->bottom)};
}

bool empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// A piece goes as a whole even if only a corner of it is covered. The empty test must come first:
// an area with left 10 and right 5 would still pass overlap() against a piece spanning 0 to 20.
void cover(WindowText& text, const RECT& area) {
    if (empty(area)) return;
    std::erase_if(text.pieces, [&](const Piece& p) { return overlap(p.cell, area); });
}

// A static child that shows text (not an icon) and is visible.
bool shows_value(const Window& child) {
    if (child.window_class->name != "STATIC" || !(child.style & WS_VISIBLE)) return false;
    return !child.text.empty() && (child.style & 0x0F) != SS_ICON;
}

// Rebuilds the lines and compares text and rectangles with those last told, so a repaint that ends
// in the same picture sends nothing.
void tell_if_changed(HWND hwnd, WindowText& text) {
    text.touched = false;
    std::vector<ScreenLine> now = screen_lines(hwnd);
    const bool same = now.size() == text.told.size() &&
                      std::equal(now.begin(), now.end(), text.told.begin(),
                                 [](const ScreenLine& a, const ScreenLine& b) {
                                     return a.text == b.text && a.rect.left == b.rect.left &&
                                            a.rect.top == b.rect.top &&
                                            a.rect.right == b.rect.right &&
                                            a.rect.bottom == b.rect.bottom;
                                 });
    if (same) return;
    // Stored before the notices go out, so a call made from within one compares against the new
    // lines.
    text.told = std::move(now);
    // The children's names may come from the parent's drawn captions.
    notify_changed(hwnd, WindowChange::ScreenText);
    // The window is looked up again after the notice above, and the loop walks a copy of the child
    // list, so changes to that list during a notice cannot upset it.
    if (const Window* window = find_window(hwnd))
        for (HWND child : std::vector<HWND>(window->children))
            notify_changed(child, WindowChange::ScreenText);
}

// The captions the control may take its name from: the text drawn in its
// parent, and the labels among its siblings made before it, as a dialog's
// template puts a label first (a static that shows text, but not one beside
// a drawn caption, which shows a value).
std::vector<Piece> captions_for(const Window& parent, HWND control) {
    std::vector<Piece> captions;
    if (auto it = table().find(parent.hwnd); it != table().end()) captions = it->second.pieces;
    const std::size_t drawn = captions.size();
    for (HWND child_handle : parent.children) {
        if (child_handle == control) break;
        const Window* child = find_window(child_handle);
        if (!child || !shows_value(*child)) continue;
        const bool beside_drawn =
            std::any_of(captions.begin(), captions.begin() + drawn,
                        [&](const Piece& p) { return p.cell.top == child->y; });
        if (beside_drawn) continue;
        captions.push_back(
            Piece{RECT{child->x, child->y, child->x + child->width, child->y + child->height},
                  shown_static_text(child->text, !(child->style & SS_NOPREFIX))});
    }
    return captions;
}

// The caption a control without text of its own is read by: the nearest
// caption that ends left of it on its row (a label beside a field), else
// the one nearest above it over the same columns, on the lowest such row
// and the leftmost there.
std::string caption_before(const Window& control) {
    const Window* parent = find_window(control.parent);
    if (!parent) return {};
    const RECT self{control.x, control.y, control.x + control.width, control.y + control.height};
    const std::vector<Piece> captions = captions_for(*parent, control.hwnd);
    const Piece* beside = nullptr;
    for (const Piece& p : captions) {
        if (p.cell.right > self.left || p.cell.bottom <= self.top || p.cell.top >= self.bottom)
            continue;
        if (!beside || p.cell.right > beside->cell.right) beside = &p;
    }
    if (beside) return beside->text;
    const Piece* above = nullptr;
    for (const Piece& p : captions) {
        if (p.cell.bottom > self.top || p.cell.right <= self.left || p.cell.left >= self.right)
            continue;
        if (!above || p.cell.top > above->cell.top ||
            (p.cell.top == above->cell.top && p.cell.left < above->cell.left))
            above = &p;
    }
    return above ? above->text : std::string();
}

}  // namespace

// The order matters: an opaque cell first removes what it overlaps, then a piece with the same
// origin is replaced, and only then is the new one added, so it cannot erase itself. An empty
// string therefore just removes.
void record_text(HWND hwnd, int x, int y, int width, int height, std::string_view string,
                 bool opaque, const Clip& clip) {
    const RECT cell{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // Text clipped away entirely was not drawn.
    if (clip && !overlap(cell, *clip)) return;
    // Creates the window's entry on its first text; the other functions only look entries up.
    WindowText& text = table()[hwnd];
    text.touched = true;
    if (opaque) cover(text, within(cell, clip));
    // Text drawn again at the same place stands for what was there.
    std::erase_if(text.pieces,
                  [&](const Piece& p) { return p.cell.left == x && p.cell.top == y; });
    if (!string.empty()) text.pieces.push_back(Piece{cell, std::string(string)});
}

void cover_text(HWND hwnd, const RECT& rect, const Clip& clip) {
    auto it = table().find(hwnd);
    if (it == table().end()) return;
    // Set even if no piece was removed; the comparison in tell_if_changed() settles whether
    // anything differs.
    it->second.touched = true;
    cover(it->second, within(rect, clip));
}

void client_area_resized(HWND hwnd, int width, int height) {
    auto it = table().find(hwnd);
    if (it == table().end()) return;
    // What lay outside the new client area is gone with its pixels.
    const RECT client{0, 0, width, height};
    if (std::erase_if(it->second.pieces, [&](const Piece& p) { return !overlap(p.cell, client); }))
        tell_if_changed(hwnd, it->second);
}

void screen_text_settled(HWND hwnd) {
    auto it = table().find(hwnd);
    if (it != table().end() && it->second.touched) tell_if_changed(hwnd, it->second);
}

void child_text_changed(HWND hwnd) {
    const Window* window = find_window(hwnd);
    if (!window || !(window->style & WS_CHILD)) return;
    auto it = table().find(window->parent);
    if (it != table().end()) tell_if_changed(window->parent, it->second);
    // A label names the controls beside and below it.
    if (window->window_class->name != "STATIC") return;
    if (const Window* parent = find_window(window->parent))
        for (HWND sibling : std::vector<HWND>(parent->children))
            if (sibling != hwnd) notify_changed(sibling, WindowChange::ScreenText);
}

// Works on a copy of the pieces, so the children's values are merged for this result only. A
// window with no drawn text gives no lines, whatever its children show.
std::vector<ScreenLine> screen_lines(HWND hwnd) {
    std::vector<Piece> pieces;
    if (auto it = table().find(hwnd); it != table().end()) pieces = it->second.pieces;
    if (pieces.empty()) return {};
    if (const Window* window = find_window(hwnd)) {
        for (HWND child_handle : window->children) {
            const Window* child = find_window(child_handle);
            if (!child || !shows_value(*child)) continue;
            const bool on_a_line = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
                // The tops must be equal: a child one pixel lower than the drawn text is left out.
                return p.cell.top == child->y;
            });
            if (on_a_line)
                pieces.push_back(Piece{RECT{child->x, child->y, child->x + child->width,
                                            child->y + child->height},
                                       shown_static_text(child->text, !(child->style & SS_NOPREFIX))});
        }
    }
    // Sorting by top and then left puts pieces of one row side by side, which the grouping below
    // relies on. Being stable, it keeps drawn text ahead of a child's value at the same origin.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.cell.top != b.cell.top ? a.cell.top < b.cell.top : a.cell.left < b.cell.left;
    });
    std::vector<ScreenLine> lines;
    for (const Piece& p : pieces) {
        // A new top starts a new line; an equal one extends the last. "Name:" at left 10 and "Bob"
        // at left 60, both with top 20, become "Name: Bob" in a rectangle reaching around both
        // cells.
        if (lines.empty() || lines.back().rect.top != p.cell.top) {
            lines.push_back(ScreenLine{p.cell, p.text});
            continue;
        }
        ScreenLine& line = lines.back();
        line.text += ' ';
        line.text += p.text;
        line.rect.left = std::min(line.rect.left, p.cell.left);
        line.rect.right = std::max(line.rect.right, p.cell.right);
        line.rect.bottom = std::max(line.rect.bottom, p.cell.bottom);
    }
    return lines;
}

std::string accessible_name(HWND hwnd) {
    const Window* window = find_window(hwnd);
    if (!window) return {};
    const std::string& name = window->window_class->name;
    if (name == "BUTTON") return shown_static_text(window->text, true);
    if (name == "STATIC") {
        if ((window->style & 0x0F) == SS_ICON) return {};
        return shown_static_text(window->text, !(window->style & SS_NOPREFIX));
    }
    if (!(window->style & WS_CHILD)) return window->text;
    std::string caption = caption_before(*window);
    while (!caption.empty() && (caption.back() == ' ' || caption.back() == ':')) caption.pop_back();
    return caption;
}

}  // namespace platform
