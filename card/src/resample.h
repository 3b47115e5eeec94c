// Sample-rate conversion with libsoxr at its high quality (linear phase,
// the filter's delay removed).  Main thread: it allocates.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

struct soxr;  // libsoxr's converter

namespace card {

// One stream of interleaved frames at one rate pair.  Output frame j
// stands at the input's time j * in_rate / out_rate, counted from the
// stream's first frame.  Throws std::runtime_error when libsoxr refuses.
class Resampler {
  public:
    Resampler(double in_rate_hz, double out_rate_hz, int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts the frames, appending what comes out to `out`.
    void feed(std::span<const float> interleaved, std::vector<float>& out);
    // Ends the stream: the filter's tail comes out.
    void finish(std::vector<float>& out);
    // After finish: ready for a stream of its own, counted from its first
    // frame, without designing the filter again.
    void restart();

    // Input frames on either side of an input frame that its output can
    // feel: how far the filter reaches.
    std::size_t reach_frames() const;

  private:
    void run(const float* in, std::size_t frames, std::vector<float>& out);

    soxr* soxr_;
    double ratio_;  // out_rate / in_rate
    std::size_t channels_;
};

// Room the output of in_frames frames needs, in frames: the whole signal
// and its filter's tail.
std::size_t resampled_capacity(std::size_t in_frames, double in_rate_hz, double out_rate_hz);

// Converts a whole signal into `out`, which holds resampled_capacity
// frames; returns the frames made.
std::size_t resample(std::span<const float> interleaved, int channels, double in_rate_hz,
                     double out_rate_hz, float* out);

}  // namespace card
