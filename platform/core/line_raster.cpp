// The pixels of a one-pixel line, as the surfaces draw LineTo.

#include <algorithm>
#include <cstdlib>

#include "platform/surface.h"

namespace platform {

// Steps along the major axis; each pixel is the one nearest the ideal
// line, a tie going toward the start point.  The end point is left out, so
// lines drawn end to end never paint a joint twice.
std::vector<POINT> line_pixels(int x0, int y0, int x1, int y1) {
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    const long long steps = std::max(std::llabs(dx), std::llabs(dy));
    std::vector<POINT> pixels;
    pixels.reserve(static_cast<std::size_t>(steps));
    // i * d / steps rounded half down, in integers: floor((2v + n - 1) / 2n).
    auto along = [steps](long long i, long long d) {
        const long long v = i * std::llabs(d);
        const long long rounded = (2 * v + steps - 1) / (2 * steps);
        return d < 0 ? -rounded : rounded;
    };
    for (long long i = 0; i < steps; ++i)
        pixels.push_back(
            POINT{static_cast<int>(x0 + along(i, dx)), static_cast<int>(y0 + along(i, dy))});
    return pixels;
}

}  // namespace platform
