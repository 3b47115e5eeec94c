// The pixels of a one-pixel line, as LineTo draws it on every surface:
// stepping along the major axis, each pixel is the one nearest the ideal
// line, a tie going toward the start point, and the end point is left out,
// so lines drawn end to end never paint a joint twice.  Header-only so a
// surface can plot the pixels as they come, without a list.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

// Calls plot(x, y) for each pixel from (x0, y0) towards (x1, y1), in order.
// The minor axis moves by round-half-down(i * d / steps), kept exactly in
// integers: floor((2 i |d| + steps - 1) / (2 steps)), advanced step by step.
// for_each_line_run gives the same pixels grouped into runs.
template <class Plot>
void for_each_line_pixel(int x0, int y0, int x1, int y1, Plot&& plot) {
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const long long steps = adx > ady ? adx : ady;
    if (steps == 0) return;
    const long long twice_steps = 2 * steps;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    long long qx = 0, qy = 0;                  // the pixels moved so far on each axis
    long long rx = steps - 1, ry = steps - 1;  // the remainders of the numerators
    for (long long i = 0; i < steps; ++i) {
        plot(static_cast<int>(x0 + sx * qx), static_cast<int>(y0 + sy * qy));
        rx += 2 * adx;
        if (rx >= twice_steps) rx -= twice_steps, ++qx;
        ry += 2 * ady;
        if (ry >= twice_steps) ry -= twice_steps, ++qy;
    }
}

// The same pixels as for_each_line_pixel, as runs along the major axis:
// calls run(left, top, right, bottom) for each rectangle (right and bottom
// excluded) one pixel across the major axis, from the start point on.  A
// steep line gives one column per x, a shallow one one row per y; the
// pixel at step i is on run k of the minor axis when
// floor((2 i |d| + steps - 1) / (2 steps)) = k, so run k + 1 starts at
// step ceil(((2k + 1) steps + 1) / (2 |d|)).  Costs a step per run, not
// per pixel.
template <class Run>
void for_each_line_run(int x0, int y0, int x1, int y1, Run&& run) {
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const bool steep = ady >= adx;
    const long long steps = steep ? ady : adx;
    if (steps == 0) return;
    const long long minor = steep ? adx : ady;
    const long long major_start = steep ? y0 : x0;
    const int s_major = (steep ? dy : dx) < 0 ? -1 : 1;
    const int s_minor = (steep ? dx : dy) < 0 ? -1 : 1;
    long long begin = 0;  // the first step of run k
    for (long long k = 0; begin < steps; ++k) {
        long long end = steps;
        if (minor > 0) {
            const long long numerator = (2 * k + 1) * steps + 1;
            end = std::min(steps, (numerator + 2 * minor - 1) / (2 * minor));
        }
        // Steps [begin, end) along the major axis, at minor offset k.
        long long lo = major_start + s_major * begin, hi = major_start + s_major * (end - 1);
        if (lo > hi) std::swap(lo, hi);
        const long long m = (steep ? x0 : y0) + static_cast<long long>(s_minor) * k;
        if (steep)
            run(static_cast<int>(m), static_cast<int>(lo), static_cast<int>(m + 1),
                static_cast<int>(hi + 1));
        else
            run(static_cast<int>(lo), static_cast<int>(m), static_cast<int>(hi + 1),
                static_cast<int>(m + 1));
        begin = end;
    }
}

}  // namespace platform
