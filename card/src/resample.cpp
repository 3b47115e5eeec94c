#include "resample.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace card {
namespace {

// Fed a slice at a time, the converter's own buffers stay small: at most
// this many input frames, and no more than make about kSliceOutFrames
// output frames, so interpolating by 44,100 (1 Hz to 44.1 kHz) takes one
// input frame a call instead of filling the converter's queue with 180
// million frames (which it moves to and fro as it is read).
constexpr std::size_t kSliceFrames = 4096;
constexpr double kSliceOutFrames = 16384;

std::size_t slice_frames(double ratio) {
    return static_cast<std::size_t>(
        std::clamp(std::floor(kSliceOutFrames / ratio), 1.0, static_cast<double>(kSliceFrames)));
}

// Beyond this decimation the converter's filter grows with it, and so does
// its time (65,000 frames from 4,294,967,295 Hz to 44.1 kHz took 1.2 s).
// Further down, frames are first averaged k at a time, a box filter whose
// nulls fall on the multiples of the averaged rate, at least 64 times the
// output's, so it folds little into what is heard; the converter does the
// rest.  The box puts its output (k - 1) / 2 input frames late, less than
// a 128th of an output frame.
constexpr double kMaxConverterDecimation = 64;

// The frames averaged into one, for out_rate / in_rate.
std::size_t box_factor(double ratio) {
    const double k = std::floor(1.0 / (ratio * kMaxConverterDecimation));
    return k >= 2 ? static_cast<std::size_t>(std::min(k, 1e12)) : 1;
}

// Appends to `to` the averages of the whole groups of k frames in `in`,
// carrying a group begun in `sum` and `count` on to the next call.
void box(std::span<const float> in, std::size_t k, std::size_t channels, std::vector<float>& sum,
         std::size_t& count, std::vector<float>& to) {
    sum.resize(channels, 0.0f);
    for (std::size_t at = 0; at + channels <= in.size(); at += channels) {
        for (std::size_t c = 0; c < channels; ++c) sum[c] += in[at + c];
        if (++count == k) {
            for (std::size_t c = 0; c < channels; ++c) to.push_back(sum[c] / static_cast<float>(k));
            std::fill(sum.begin(), sum.end(), 0.0f);
            count = 0;
        }
    }
}

// The group begun, averaged over the frames it holds.
void box_rest(std::size_t channels, std::vector<float>& sum, std::size_t& count, std::vector<float>& to) {
    if (count == 0) return;
    for (std::size_t c = 0; c < channels; ++c) to.push_back(sum[c] / static_cast<float>(count));
    std::fill(sum.begin(), sum.end(), 0.0f);
    count = 0;
}

soxr_t create(double in_rate_hz, double out_rate_hz, int channels) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(in_rate_hz, out_rate_hz, static_cast<unsigned>(channels), &error, &io,
                              &quality, &runtime);
    if (error) {
        soxr_delete(soxr);
        throw std::runtime_error(std::string("sample-rate conversion failed: ") + error);
    }
    return soxr;
}

void check(soxr_error_t error) {
    if (error) throw std::runtime_error(std::string("sample-rate conversion failed: ") + error);
}

}  // namespace

Resampler::Resampler(double in_rate_hz, double out_rate_hz, int channels)
    : box_(box_factor(out_rate_hz / in_rate_hz)),
      soxr_(create(in_rate_hz / static_cast<double>(box_), out_rate_hz, channels)),
      ratio_(out_rate_hz / in_rate_hz),
      converter_ratio_(ratio_ * static_cast<double>(box_)),
      channels_(static_cast<std::size_t>(channels)) {}

Resampler::~Resampler() {
    soxr_delete(soxr_);
}

std::size_t Resampler::reach_frames() const {
    // The high-quality filter reaches about 72 input frames when it
    // interpolates, and as much further as it decimates.
    return static_cast<std::size_t>(std::ceil(96.0 * std::max(1.0, 1.0 / ratio_)));
}

void Resampler::run(const float* in, std::size_t frames, std::vector<float>& out, std::size_t want) {
    std::size_t fed = 0;
    for (;;) {
        // Room for what this input gives; for the tail, a slice at a time.
        std::size_t made_frames = out.size() / channels_;
        std::size_t room = in ? static_cast<std::size_t>(std::ceil((frames - fed) * converter_ratio_)) + 64
                              : static_cast<std::size_t>(kSliceOutFrames);
        out.resize((made_frames + room) * channels_);
        std::size_t used = 0, got = 0;
        check(soxr_process(soxr_, in ? in + fed * channels_ : nullptr, frames - fed, &used,
                           out.data() + made_frames * channels_, room, &got));
        fed += used;
        out.resize((made_frames + got) * channels_);
        if (in ? fed == frames && got < room : got == 0 || made_frames + got >= want) return;
    }
}

void Resampler::feed(std::span<const float> interleaved, std::vector<float>& out) {
    if (box_ > 1) {
        boxed_.clear();
        box(interleaved, box_, channels_, box_sum_, box_count_, boxed_);
        interleaved = boxed_;
    }
    const std::size_t frames = interleaved.size() / channels_;
    const std::size_t slice = slice_frames(converter_ratio_);
    for (std::size_t at = 0; at < frames; at += slice)
        run(interleaved.data() + at * channels_, std::min(slice, frames - at), out);
}

void Resampler::finish(std::vector<float>& out, std::size_t want_frames) {
    if (box_ > 1) {
        boxed_.clear();
        box_rest(channels_, box_sum_, box_count_, boxed_);
        if (!boxed_.empty()) run(boxed_.data(), boxed_.size() / channels_, out);
    }
    run(nullptr, 0, out, want_frames);
}

void Resampler::restart() {
    check(soxr_clear(soxr_));
    box_count_ = 0;
    std::fill(box_sum_.begin(), box_sum_.end(), 0.0f);
}

std::size_t resampled_capacity(std::size_t in_frames, double in_rate_hz, double out_rate_hz) {
    return static_cast<std::size_t>(
               std::ceil(static_cast<double>(in_frames) * out_rate_hz / in_rate_hz)) +
           16;
}

std::size_t resample(std::span<const float> interleaved, int channels, double in_rate_hz,
                     double out_rate_hz, float* out) {
    const std::size_t in_frames = interleaved.size() / static_cast<std::size_t>(channels);
    const std::size_t capacity = resampled_capacity(in_frames, in_rate_hz, out_rate_hz);
    const std::size_t step = static_cast<std::size_t>(channels);
    std::vector<float> boxed;
    if (const std::size_t k = box_factor(out_rate_hz / in_rate_hz); k > 1) {
        std::vector<float> sum;
        std::size_t count = 0;
        box(interleaved, k, step, sum, count, boxed);
        box_rest(step, sum, count, boxed);
        interleaved = boxed;
        in_rate_hz /= static_cast<double>(k);
    }
    const std::size_t frames = interleaved.size() / step;
    soxr_t soxr = create(in_rate_hz, out_rate_hz, channels);
    soxr_error_t error = nullptr;
    const double ratio = out_rate_hz / in_rate_hz;
    const std::size_t slice_in = slice_frames(ratio);
    // Room a call: what its slice makes, and the filter's tail at the end.
    const std::size_t slice_out =
        static_cast<std::size_t>(std::ceil(slice_in * ratio)) + static_cast<std::size_t>(kSliceOutFrames);
    std::size_t fed = 0, made = 0;
    while (!error && made < capacity) {
        std::size_t slice = std::min(slice_in, frames - fed);
        const float* in = slice ? interleaved.data() + fed * step : nullptr;
        std::size_t used = 0, got = 0;
        error = soxr_process(soxr, in, slice, &used, out + made * step, std::min(capacity - made, slice_out),
                             &got);
        fed += used;
        made += got;
        if (!in && got == 0) break;  // the tail is out
    }
    soxr_delete(soxr);
    check(error);
    return made;
}

}  // namespace card
