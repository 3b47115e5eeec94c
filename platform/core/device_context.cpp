// Device contexts and the drawing calls over the host's surfaces.  Where
// the host draws nothing for a window, a context still works: it draws
// nowhere and reports the default font's metrics.

#include "device_context.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "screen_text.h"
#include "window_events.h"
#include "window_manager.h"

namespace platform {
namespace {

// What one open handle stands for. The surface is borrowed and never null: open_context puts the
// shared null surface in when the host has none for the window. Pen, text and background colours
// start anew with each context.
struct DeviceContext {
    HWND hwnd = 0;
    Surface* surface = nullptr;
    // Set for a context opened for a paint; ReleaseDC refuses such a context.
    bool paint = false;
    Clip clip;
    POINT position;
    COLORREF pen_colour = RGB(0, 0, 0);  // the default pen: black, one pixel
    COLORREF text_colour = RGB(0, 0, 0);
    COLORREF background_colour = RGB(255, 255, 255);
    int background_mode = OPAQUE;
};

// Windows 3.0 had five shared contexts; more than this many open at once
// is a leak in the program.
constexpr std::size_t kMaxContexts = 64;
constexpr HDC kFirstContext = 0x2000;

// Keeps no state, so one instance serves every window without a host surface. Its measures still
// answer, so a program that lays out by text size gets usable numbers.
class NullSurface : public Surface {
  public:
    void fill_rect(const RECT&, Rgb, const Clip&) override {}
    void text_out(int, int, std::string_view, Rgb, std::optional<Rgb>, const Clip&) override {}
    void line(int, int, int, int, Rgb, const Clip&) override {}
    FontMetrics font_metrics() const override { return default_font_metrics(); }
    // Counts bytes, not characters: "abc" is 3 * 7 = 21 pixels, and a two-byte UTF-8 character
    // counts as 14.
    int text_width(std::string_view text) const override {
        return static_cast<int>(text.size()) * default_font_metrics().average_char_width;
    }
};

NullSurface null_surface;

void forget_window_contexts(HWND hwnd);
void reset_contexts();

// The table, which hears of a window's end from its first use on.
std::map<HDC, DeviceContext>& contexts() {
    // The table is built before the listener and so, as function statics, outlives it at exit.
    static std::map<HDC, DeviceContext> table;
    static const WindowEventsListener listening{forget_window_contexts, reset_contexts};
    return table;
}

// The pointer stays good while other contexts open, since map nodes do not move, but not past the
// closing of this one.
DeviceContext* find_context(HDC hdc) {
    auto it = contexts().find(hdc);
    return it == contexts().end() ? nullptr : &it->second;
}

Rgb to_rgb(COLORREF colour) {
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Stock objects live at fixed handles; a brush handle names its colour.
constexpr HGDIOBJ kStockBase = 0x7F00;
// Works back from the handle to the stock index, so GetStockObject and this function must share
// the same base. A handle of 0 falls to the default.
std::optional<Rgb> brush_colour(HBRUSH brush) {
    switch (brush - kStockBase) {
        case WHITE_BRUSH:
            return Rgb{255, 255, 255};
        case LTGRAY_BRUSH:
            return Rgb{192, 192, 192};
        case GRAY_BRUSH:
            return Rgb{128, 128, 128};
        case DKGRAY_BRUSH:
            return Rgb{64, 64, 64};
        case BLACK_BRUSH:
            return Rgb{0, 0, 0};
        default:
            return std::nullopt;  // the null brush, or no brush
    }
}

}  // namespace

FontMetrics default_font_metrics() {
    // Ascent and descent add up to the height: 13 + 3 = 16.
    FontMetrics m;
    m.height = 16;
    m.ascent = 13;
    m.descent = 3;
    m.internal_leading = 3;
    m.external_leading = 0;
    m.average_char_width = 7;
    m.max_char_width = 14;
    m.weight = 700;
    return m;
}

// Every success is paired with one close_context, which ends the drawing begun here. The limit is
// tested before a handle is sought, so a refusal leaves table and surface untouched.
HDC open_context(HWND hwnd, const Clip& clip, bool paint) {
    if (!find_window(hwnd)) return 0;
    auto& table = contexts();
    if (table.size() >= kMaxContexts) return 0;
    // Takes the lowest free handle: with 0x2000 and 0x2002 open, the next is 0x2001. A closed
    // handle's number is therefore soon used again.
    HDC hdc = kFirstContext;
    while (table.contains(hdc)) ++hdc;
    Surface* surface = host()->surface(hwnd);
    if (!surface) surface = &null_surface;
    DeviceContext dc;
    dc.hwnd = hwnd;
    dc.surface = surface;
    dc.paint = paint;
    dc.clip = clip;
    table[hdc] = dc;
    surface->begin_drawing();
    return hdc;
}

bool close_context(HDC hdc) {
    auto it = contexts().find(hdc);
    if (it == contexts().end()) return false;
    // Surface and window are copied out first, because erasing the entry invalidates the iterator.
    // The handle is already unknown when the surface ends its drawing.
    Surface* surface = it->second.surface;
    const HWND hwnd = it->second.hwnd;
    contexts().erase(it);
    surface->end_drawing();
    screen_text_settled(hwnd);
    return true;
}

HWND context_window(HDC hdc) {
    DeviceContext* dc = find_context(hdc);
    return dc ? dc->hwnd : 0;
}

namespace {

// A window's contexts close before the host lets go of its surface.
void forget_window_contexts(HWND hwnd) {
    // The handles are gathered before any is closed, since closing erases from the map this loop
    // walks.
    std::vector<HDC> open;
    for (const auto& [hdc, dc] : contexts())
        if (dc.hwnd == hwnd) open.push_back(hdc);
    for (HDC hdc : open) close_context(hdc);
}

// Looks up the first entry afresh each round, as each close removes it; going through
// close_context gives every surface its end_drawing.
void reset_contexts() {
    while (!contexts().empty()) close_context(contexts().begin()->first);
}

}  // namespace

}  // namespace platform

using platform::find_context;

HDC GetDC(HWND hWnd) {
    return platform::open_context(hWnd, std::nullopt, false);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    platform::DeviceContext* dc = find_context(hDC);
    // A paint's context and a context of another window stay open, and the caller gets 0.
    if (!dc || dc->paint || dc->hwnd != hWnd) return 0;
    return platform::close_context(hDC) ? 1 : 0;
}

BOOL GetTextMetrics(HDC hDC, TEXTMETRIC* lpMetrics) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc || !lpMetrics) return FALSE;
    platform::FontMetrics f = dc->surface->font_metrics();
    TEXTMETRIC& tm = *lpMetrics;
    // Clears the whole structure first, so members not set below read as zero and not as what the
    // caller had there.
    tm = TEXTMETRIC{};
    tm.tmHeight = f.height;
    tm.tmAscent = f.ascent;
    tm.tmDescent = f.descent;
    tm.tmInternalLeading = f.internal_leading;
    tm.tmExternalLeading = f.external_leading;
    tm.tmAveCharWidth = f.average_char_width;
    tm.tmMaxCharWidth = f.max_char_width;
    tm.tmWeight = f.weight;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = 0x21;  // variable pitch, Swiss
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    return TRUE;
}

// Packs the width in the low word and the height in the high one. On the null surface "Hello"
// gives 35 and 16, so 0x00100023. The count is a limit in bytes; a terminating zero ends the text
// sooner.
DWORD GetTextExtent(HDC hDC, LPCSTR lpString, int nCount) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc || !lpString || nCount < 0) return 0;
    std::size_t length = strnlen(lpString, static_cast<std::size_t>(nCount));
    const int width = dc->surface->text_width(std::string_view(lpString, length));
    const int height = dc->surface->font_metrics().height;
    // Clamped before the narrowing: a width of 70000 reports 65535, where a bare cast to WORD
    // would wrap to 4464.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(std::clamp(width, 0, 0xFFFF)),
                    static_cast<WORD>(std::clamp(height, 0, 0xFFFF))));
}

BOOL TextOut(HDC hDC, int x, int y, LPCSTR lpString, int nCount) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc || !lpString || nCount < 0) return FALSE;
    // Stops at a terminating zero inside the count, so a count too large
    // never reads past the string.
    std::size_t length = strnlen(lpString, static_cast<std::size_t>(nCount));
    // Stays empty in transparent mode, which tells the surface to draw the glyphs alone.
    std::optional<platform::Rgb> background;
    if (dc->background_mode == OPAQUE) background = platform::to_rgb(dc->background_colour);
    const std::string_view text(lpString, length);
    dc->surface->text_out(x, y, text, platform::to_rgb(dc->text_colour), background, dc->clip);
    // Recorded with the extent the surface measures, and also when the null surface drew nothing,
    // so the record of a window's text does not depend on a drawing host.
    platform::record_text(dc->hwnd, x, y, dc->surface->text_width(text),
                          dc->surface->font_metrics().height, text, background.has_value(), dc->clip);
    return TRUE;
}

// Draws nothing; it sets where the next LineTo starts. The old position comes back with x in the
// low word and y in the high one, each cut to 16 bits, so -1 reads as 0xFFFF. An unknown handle
// gives 0, as does an old position of (0, 0).
DWORD MoveTo(HDC hDC, int x, int y) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc) return 0;
    POINT old = dc->position;
    dc->position = POINT{x, y};
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

BOOL LineTo(HDC hDC, int x, int y) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc) return FALSE;
    dc->surface->line(dc->position.x, dc->position.y, x, y, platform::to_rgb(dc->pen_colour),
                      dc->clip);
    // The end becomes the new position, so successive calls draw a connected line.
    dc->position = POINT{x, y};
    return TRUE;
}

int FillRect(HDC hDC, const RECT* lpRect, HBRUSH hBrush) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc || !lpRect) return 0;
    std::optional<platform::Rgb> colour = platform::brush_colour(hBrush);
    // The null brush, or a handle that is no stock brush, paints nothing and leaves the recorded
    // text alone.
    if (!colour) return 0;
    dc->surface->fill_rect(*lpRect, *colour, dc->clip);
    // Text recorded under the rectangle must hear of the fill, with the same clip the surface
    // used.
    platform::cover_text(dc->hwnd, *lpRect, dc->clip);
    return 1;
}

// Affects only later text. The result 0 is ambiguous: an unknown handle, or black as the old
// colour.
COLORREF SetTextColor(HDC hDC, COLORREF color) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc) return 0;
    COLORREF old = dc->text_colour;
    dc->text_colour = color;
    return old;
}

// The colour is kept in transparent mode too, but TextOut uses it only while the mode is opaque.
COLORREF SetBkColor(HDC hDC, COLORREF color) {
    platform::DeviceContext* dc = find_context(hDC);
    if (!dc) return 0;
    COLORREF old = dc->background_colour;
    dc->background_colour = color;
    return old;
}

int SetBkMode(HDC hDC, int mode) {
    platform::DeviceContext* dc = find_context(hDC);
    // Another mode is refused, so the stored one is always one of these two.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = dc->background_mode;
    dc->background_mode = mode;
    return old;
}

HGDIOBJ GetStockObject(int nIndex) {
    if (nIndex < WHITE_BRUSH || nIndex > NULL_BRUSH) return 0;
    // Computed, not allocated, so there is nothing to release. The null brush also gets a non-zero
    // handle, which brush_colour then maps to no colour.
    return static_cast<HGDIOBJ>(platform::kStockBase + nIndex);
}
