// Sample-rate conversion with libsoxr at its high quality (linear phase,
// the filter's delay removed), for whole signals held in memory.  Main
// thread: it allocates.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace card {

// Converts interleaved frames from in_rate_hz to out_rate_hz.  Output
// frame j stands at the input's time j * in_rate_hz / out_rate_hz; the
// result holds the whole signal, its filter tail included.  Throws
// std::runtime_error when libsoxr refuses.
std::vector<float> resample(std::span<const float> interleaved, int channels, double in_rate_hz,
                            double out_rate_hz);

}  // namespace card
