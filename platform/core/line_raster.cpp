// The pixels of a one-pixel line, as the surfaces draw LineTo.

#include <algorithm>
#include <cstdlib>

#include "platform/line_raster.h"
#include "platform/surface.h"

namespace platform {

std::vector<POINT> line_pixels(int x0, int y0, int x1, int y1) {
    std::vector<POINT> pixels;
    pixels.reserve(static_cast<std::size_t>(
        std::max(std::llabs(static_cast<long long>(x1) - x0), std::llabs(static_cast<long long>(y1) - y0))));
    for_each_line_pixel(x0, y0, x1, y1, [&pixels](int x, int y) { pixels.push_back(POINT{x, y}); });
    return pixels;
}

}  // namespace platform
