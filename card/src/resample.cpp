#include "resample.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace card {

std::vector<float> resample(std::span<const float> interleaved, int channels, double in_rate_hz,
                            double out_rate_hz) {
    std::size_t in_frames = interleaved.size() / static_cast<std::size_t>(channels);
    // Room for the whole signal and a little of the filter's tail.
    std::size_t out_capacity =
        static_cast<std::size_t>(std::ceil(in_frames * out_rate_hz / in_rate_hz)) + 16;
    std::vector<float> out(out_capacity * static_cast<std::size_t>(channels));
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    std::size_t used = 0, made = 0;
    soxr_error_t error =
        soxr_oneshot(in_rate_hz, out_rate_hz, static_cast<unsigned>(channels), interleaved.data(),
                     in_frames, &used, out.data(), out_capacity, &made, &io, &quality, &runtime);
    if (error) throw std::runtime_error(std::string("sample-rate conversion failed: ") + error);
    out.resize(made * static_cast<std::size_t>(channels));
    return out;
}

}  // namespace card
