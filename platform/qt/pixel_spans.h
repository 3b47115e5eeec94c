// The painter's inner loop, a fill and the lines over it along one row,
// has a form for each kind of processor; these are the forms this one can
// run, so each can be held to the same pixels.
#pragma once

#include <QRgb>
#include <cstdint>
#include <vector>

namespace platform::pixel_spans {

// pixels[x] = colour where masks[x] has `bit`, else `fill`, over [left, right).
using FillAndCover = void (*)(QRgb* pixels, const std::uint32_t* masks, int left, int right,
                              std::uint32_t bit, QRgb fill, QRgb colour);

struct Path {
    const char* name;
    FillAndCover run;
};

std::vector<Path> fill_and_cover_paths();

}  // namespace platform::pixel_spans
