// Sample-rate conversion with libsoxr at its high quality (linear phase,
// the filter's delay removed); decimation by more than 128 averages frames
// first.  Main thread: it allocates.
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
    // Ends the stream: the filter's tail comes out, or as much of it as
    // takes `out` to want_frames frames (interpolating by thousands, the
    // tail is millions of frames long).
    void finish(std::vector<float>& out, std::size_t want_frames = static_cast<std::size_t>(-1));
    // After finish: ready for a stream of its own, counted from its first
    // frame, without designing the filter again.
    void restart();

    // Input frames on either side of an input frame that its output can
    // feel: how far the filter reaches.
    std::size_t reach_frames() const;

  private:
    // Converts `frames` frames of `in`, or with in null the tail until it
    // ends or `out` holds want frames.
    void run(const float* in, std::size_t frames, std::vector<float>& out,
             std::size_t want = static_cast<std::size_t>(-1));

    std::size_t box_;  // frames averaged into one before the converter (1: none)
    soxr* soxr_;
    double ratio_;            // out_rate / in_rate
    double converter_ratio_;  // the converter's, after the box
    std::size_t channels_;
    std::vector<float> box_sum_;  // the group begun
    std::size_t box_count_ = 0;
    std::vector<float> boxed_;
};

// Room the output of in_frames frames needs, in frames: the whole signal
// and its filter's tail.
std::size_t resampled_capacity(std::size_t in_frames, double in_rate_hz, double out_rate_hz);

// Converts a whole signal into `out`, which holds resampled_capacity
// frames; returns the frames made.
std::size_t resample(std::span<const float> interleaved, int channels, double in_rate_hz,
                     double out_rate_hz, float* out);

}  // namespace card
