// The drawing surface under device contexts: each window's client area, in
// pixels from its top-left corner.  The Qt host paints into a backing image
// that its widget shows; the headless host records the calls for tests.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "win16/user.h"

namespace platform {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

struct FontMetrics {
    int height = 0;  // ascent + descent, pixels
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int average_char_width = 0;
    int max_char_width = 0;
    int weight = 400;
};

// The metrics of the VGA system font, used where no host draws.
FontMetrics default_font_metrics();

// Drawing is clipped to `clip` when it is given, and always to the client
// area.  Rectangles exclude their right and bottom edges.
using Clip = std::optional<RECT>;

class Surface {
  public:
    virtual ~Surface() = default;

    // A device context on this surface was obtained or released.  Contexts
    // may nest (GetDC inside a paint); a host shows the drawing when the
    // last one is released.
    virtual void begin_drawing() {}
    virtual void end_drawing() {}

    virtual void fill_rect(const RECT& rect, Rgb colour, const Clip& clip) = 0;
    // (x, y) is the top-left of the first character cell; with a background
    // the cells are filled with it first.
    virtual void text_out(int x, int y, std::string_view text, Rgb colour,
                          std::optional<Rgb> background, const Clip& clip) = 0;
    // From (x0, y0) up to, not including, (x1, y1): the pixels line_pixels
    // gives.
    virtual void line(int x0, int y0, int x1, int y1, Rgb colour, const Clip& clip) = 0;

    virtual FontMetrics font_metrics() const = 0;
    virtual int text_width(std::string_view text) const = 0;
};

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end
// point left out, in drawing order.
std::vector<POINT> line_pixels(int x0, int y0, int x1, int y1);

}  // namespace platform
