#include "voice_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "resample.h"

namespace card {
namespace {

constexpr float kScale = 1.0f / 32768.0f;
// Frames a stretch of a piece is read and converted in.
constexpr std::size_t kChunkFrames = 8192;
// Converters kept for their filters, one a rate; beyond this many rates
// the oldest is designed again when its rate comes back.
constexpr std::size_t kKeptConverters = 8;

// The pieces that usually play just before and just after piece i.  In a
// loop that repeats, the body's first piece follows its last.
const Piece* before(const std::vector<Piece>& pieces, std::size_t i) {
    if (i == 0) return nullptr;
    const Piece& previous = pieces[i - 1];
    if (previous.kind == Piece::Kind::kRepeatStart) return &pieces[previous.partner - 1];
    if (previous.kind == Piece::Kind::kRepeatEnd) return &pieces[i - 2];
    return &previous;
}

const Piece* after(const std::vector<Piece>& pieces, std::size_t i) {
    if (i + 1 >= pieces.size()) return nullptr;
    const Piece& next = pieces[i + 1];
    if (next.kind == Piece::Kind::kRepeatEnd) return &pieces[next.partner + 1];
    if (next.kind == Piece::Kind::kRepeatStart) return &pieces[i + 2];
    return &next;
}

bool joins(const Piece* neighbour, const Piece& piece) {
    return neighbour && neighbour->kind == Piece::Kind::kSound && neighbour->rate_hz == piece.rate_hz;
}

// The converter's filter rings past full scale at sharp edges (a square
// wave of 0 and 255 overshoots by a quarter); a device takes [-1, 1].
// Written as min and max so the loops below stay vectorised.
float full_scale(float sample) {
    return std::min(std::max(sample, -1.0f), 1.0f);
}

// Frames of `channels` 16-bit samples as floats at the chain's channels:
// a mono piece in a stereo chain sounds on both sides.
void put_frames(const std::int16_t* from, std::size_t frames, std::size_t channels,
                std::size_t chain_channels, std::vector<float>& to) {
    if (channels == chain_channels) {
        for (std::size_t i = 0; i < frames * channels; ++i) to.push_back(from[i] * kScale);
    } else {
        for (std::size_t frame = 0; frame < frames; ++frame)
            for (std::size_t c = 0; c < chain_channels; ++c) to.push_back(from[frame] * kScale);
    }
}

// Places frames at the chain's channels at the output's, clamped to full
// scale: a mono voice sounds on every side, a stereo voice on one output
// channel is mixed.
void place_frames(const float* from, std::size_t frames, std::size_t from_channels,
                  std::size_t to_channels, std::vector<float>& to) {
    to.resize(frames * to_channels);
    if (from_channels == to_channels) {
        std::transform(from, from + frames * from_channels, to.begin(), full_scale);
    } else if (from_channels == 1) {
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < to_channels; ++c) to[i * to_channels + c] = full_scale(from[i]);
    } else {
        for (std::size_t i = 0; i < frames; ++i) to[i] = full_scale(0.5f * (from[2 * i] + from[2 * i + 1]));
    }
}

class Renderer {
  public:
    Renderer(SampleStream& samples, const std::vector<Piece>& pieces, int chain_channels,
             const RenderOptions& options, FrameSink& sink)
        : samples_(&samples),
          pieces_(pieces),
          chain_channels_(static_cast<std::size_t>(chain_channels)),
          out_channels_(static_cast<std::size_t>(options.channels)),
          out_rate_(options.rate_hz),
          options_(options),
          sink_(sink) {}

    void run(bool unroll) {
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& piece = pieces_[i];
            if (piece.kind == Piece::Kind::kRepeatStart && unroll) {
                i = loop(i);
                continue;
            }
            render(i);
        }
    }

  private:
    // Plays the loop starting at piece `start` as often as it repeats;
    // returns its end.  Each pass reads the body again from where the first
    // began, so every pass gives the same frames.
    std::size_t loop(std::size_t start) {
        const Piece& piece = pieces_[start];
        const std::size_t end = piece.partner;
        const std::uint64_t passes = piece.repeats != kRepeatForever ? piece.repeats + 1u
                                     : options_.endless_passes    ? options_.endless_passes
                                                                  : std::numeric_limits<std::uint64_t>::max();
        const SampleStream body_start = *samples_;
        for (std::uint64_t pass = 0; pass < passes; ++pass) {
            if (pass > 0) *samples_ = body_start;
            std::uint64_t frames = 0;
            for (std::size_t j = start + 1; j < end; ++j) frames += render(j);
            // A pass that gave nothing ends the loop, as the card's cursor
            // does: it would spin for ever.
            if (frames == 0) break;
        }
        return end;
    }

    // Renders one piece; returns the frames it gave.
    std::uint64_t render(std::size_t i) {
        const Piece& piece = pieces_[i];
        switch (piece.kind) {
            case Piece::Kind::kSilence: {
                const std::uint64_t frames = output_frames(piece, out_rate_);
                if (frames) sink_.silence(frames);
                return frames;
            }
            case Piece::Kind::kSound:
                return piece.rate_hz == out_rate_ ? copy(i) : convert(i);
            default:
                return 0;
        }
    }

    // Keeps what a neighbour may take as context: the piece's last frames,
    // and a loop body's first frames (its last piece goes on into them).
    void remember(std::size_t i, std::span<const std::int16_t> chunk, std::uint64_t frames_before) {
        const Piece& piece = pieces_[i];
        const std::size_t channels = piece.channels;
        const std::uint64_t frames = chunk.size() / channels;
        if (i > 0 && pieces_[i - 1].kind == Piece::Kind::kRepeatStart && frames_before < kContextFrames) {
            const std::size_t take = static_cast<std::size_t>(std::min(kContextFrames - frames_before, frames));
            if (frames_before == 0) loop_head_.clear();
            loop_head_.insert(loop_head_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take * channels));
        }
        // The tail: the last kContextFrames frames read.
        if (frames_before == 0) tail_.clear();
        tail_.insert(tail_.end(), chunk.begin(), chunk.end());
        const std::size_t keep = static_cast<std::size_t>(kContextFrames) * channels;
        if (tail_.size() > 2 * keep + kChunkFrames * 2)
            tail_.erase(tail_.begin(), tail_.end() - static_cast<std::ptrdiff_t>(keep));
    }
    std::span<const std::int16_t> tail(std::size_t frames, std::size_t channels) const {
        return std::span(tail_).last(frames * channels);
    }

    // Sound at the output's rate, as it is.
    std::uint64_t copy(std::size_t i) {
        const Piece& piece = pieces_[i];
        const std::size_t channels = piece.channels;
        std::uint64_t done = 0;
        while (done < piece.frames) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.frames - done, kChunkFrames));
            std::span<const std::int16_t> chunk = samples_->next(want * channels);
            if (chunk.empty()) break;  // a source that shrank: nothing more
            // Nothing is remembered: a neighbour that would take these
            // frames as context plays at the same rate, copied too.
            const std::size_t frames = chunk.size() / channels;
            if (channels == out_channels_) {
                sink_.exact(chunk);
            } else if (channels == 1) {
                widened_.resize(frames * out_channels_);
                for (std::size_t f = 0; f < frames; ++f)
                    for (std::size_t c = 0; c < out_channels_; ++c) widened_[f * out_channels_ + c] = chunk[f];
                sink_.exact(widened_);
            } else {
                floats_.clear();
                put_frames(chunk.data(), frames, channels, chain_channels_, floats_);
                place_frames(floats_.data(), frames, chain_channels_, out_channels_, placed_);
                sink_.converted(placed_);
            }
            done += frames;
        }
        if (done < piece.frames) pad(piece.frames - done);
        return piece.frames;
    }

    Resampler& converter(double rate_hz) {
        for (auto it = converters_.begin(); it != converters_.end(); ++it)
            if (it->first == rate_hz) {
                it->second->restart();
                return *it->second;
            }
        if (converters_.size() == kKeptConverters) converters_.erase(converters_.begin());
        converters_.emplace_back(rate_hz, std::make_unique<Resampler>(rate_hz, out_rate_, static_cast<int>(chain_channels_)));
        return *converters_.back().second;
    }

    // Sound at another rate: converted with its context, a stream of its
    // own; its frames are the output's share of its time, as many as the
    // converter makes of them and silence for any it does not.
    std::uint64_t convert(std::size_t i) {
        const Piece& piece = pieces_[i];
        const std::size_t channels = piece.channels;
        const std::uint64_t want = output_frames(piece, out_rate_);
        const Piece* left = before(pieces_, i);
        const Piece* right = after(pieces_, i);
        const std::uint64_t left_frames = joins(left, piece) ? std::min(kContextFrames, left->frames) : 0;
        const std::uint64_t right_frames = joins(right, piece) ? std::min(kContextFrames, right->frames) : 0;
        // Sound too short for an output frame needs no converter (at 4 GHz
        // a whole segment makes a frame or two); its frames are read past.
        Resampler* resampler = want ? &converter(piece.rate_hz) : nullptr;
        out_.clear();
        made_ = 0;
        given_ = 0;
        skip_ = static_cast<std::uint64_t>(std::llround(static_cast<double>(left_frames) * out_rate_ / piece.rate_hz));
        want_ = want;
        auto feed = [&](const std::int16_t* from, std::size_t frames, std::size_t from_channels) {
            if (!resampler || given_ >= want_ || frames == 0) return;
            floats_.clear();
            put_frames(from, frames, from_channels, chain_channels_, floats_);
            resampler->feed(floats_, out_);
            give();
        };
        if (left_frames) {
            std::vector<std::int16_t> context(static_cast<std::size_t>(left_frames) * left->channels);
            if (i > 0 && pieces_[i - 1].kind == Piece::Kind::kRepeatStart) {
                // The loop's first piece follows the body's last: its frames
                // lie ahead, read without reading on.
                samples_->look_ahead(left->first_sample + static_cast<std::size_t>(left->frames - left_frames) * left->channels,
                                     context.size(), context.data());
            } else {
                std::span<const std::int16_t> kept = tail(static_cast<std::size_t>(left_frames), left->channels);
                std::copy(kept.begin(), kept.end(), context.begin());
            }
            feed(context.data(), static_cast<std::size_t>(left_frames), left->channels);
        }
        std::uint64_t read = 0;
        while (read < piece.frames) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.frames - read, kChunkFrames));
            std::span<const std::int16_t> chunk = samples_->next(n * channels);
            if (chunk.empty()) break;
            remember(i, chunk, read);
            feed(chunk.data(), chunk.size() / channels, channels);
            read += chunk.size() / channels;
        }
        if (right_frames && given_ < want_) {
            std::vector<std::int16_t> context(static_cast<std::size_t>(right_frames) * right->channels);
            if (i + 1 < pieces_.size() && pieces_[i + 1].kind == Piece::Kind::kRepeatEnd) {
                // The body's last piece goes on into its first, read already.
                std::copy(loop_head_.begin(),
                          loop_head_.begin() + static_cast<std::ptrdiff_t>(std::min(context.size(), loop_head_.size())),
                          context.begin());
            } else {
                samples_->look_ahead(samples_->position(), context.size(), context.data());
            }
            feed(context.data(), static_cast<std::size_t>(right_frames), right->channels);
        }
        if (resampler && given_ < want_) {
            resampler->finish(out_, static_cast<std::size_t>(skip_ + want_ - made_ + out_.size() / chain_channels_));
            give();
        }
        if (given_ < want_) pad(want_ - given_);
        return want;
    }

    // Hands on what the converter made, past the frames of the left
    // context and up to the piece's share.
    void give() {
        const std::uint64_t frames = out_.size() / chain_channels_;
        const std::uint64_t begin = made_ < skip_ ? std::min(skip_ - made_, frames) : 0;
        const std::uint64_t end = std::min(frames, begin + (want_ - given_));
        if (end > begin) {
            place_frames(out_.data() + begin * chain_channels_, static_cast<std::size_t>(end - begin), chain_channels_,
                         out_channels_, placed_);
            sink_.converted(placed_);
            given_ += end - begin;
        }
        made_ += frames;
        out_.clear();
    }

    // Frames a piece should have had and the source or the converter did
    // not give: silence.
    void pad(std::uint64_t frames) {
        while (frames > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kChunkFrames));
            placed_.assign(n * out_channels_, 0.0f);
            sink_.converted(placed_);
            frames -= n;
        }
    }

    SampleStream* samples_;
    const std::vector<Piece>& pieces_;
    std::size_t chain_channels_;
    std::size_t out_channels_;
    double out_rate_;
    RenderOptions options_;
    FrameSink& sink_;
    std::vector<std::pair<double, std::unique_ptr<Resampler>>> converters_;
    std::vector<std::int16_t> tail_, loop_head_, widened_;
    std::vector<float> floats_, out_, placed_;
    std::uint64_t made_ = 0, given_ = 0, skip_ = 0, want_ = 0;
};

}  // namespace

SampleStream::SampleStream(std::span<const std::int16_t> samples) : kept_(samples) {}

SampleStream::SampleStream(const ByteSource& source, std::size_t offset, const WalkLimits& limits)
    : walker_(std::in_place, source, offset, limits, nullptr, true) {}

void SampleStream::fill(std::size_t n) {
    if (!walker_) return;
    if (pending_at_ == pending_.size()) {
        pending_.clear();
        pending_at_ = 0;
    }
    while (pending_.size() - pending_at_ < n && walker_->step()) {
        if (pending_at_ == pending_.size()) {
            pending_at_ = 0;
            pending_.clear();
            spare_.clear();
            walker_->swap_decoded(spare_);
            pending_.swap(spare_);
        } else {
            pending_.insert(pending_.end(), walker_->decoded().begin(), walker_->decoded().end());
        }
    }
}

std::span<const std::int16_t> SampleStream::next(std::size_t max) {
    if (!walker_) {
        const std::size_t n = std::min(max, kept_.size() - std::min(position_, kept_.size()));
        std::span<const std::int16_t> out = kept_.subspan(std::min(position_, kept_.size()), n);
        position_ += n;
        return out;
    }
    if (pending_at_ == pending_.size()) fill(1);
    const std::size_t n = std::min(max, pending_.size() - pending_at_);
    std::span<const std::int16_t> out = std::span(pending_).subspan(pending_at_, n);
    pending_at_ += n;
    position_ += n;
    return out;
}

void SampleStream::look_ahead(std::size_t first, std::size_t n, std::int16_t* out) const {
    std::fill(out, out + n, std::int16_t{0});
    if (!walker_) {
        if (first < kept_.size()) {
            const std::size_t have = std::min(n, kept_.size() - first);
            std::copy(kept_.begin() + static_cast<std::ptrdiff_t>(first),
                      kept_.begin() + static_cast<std::ptrdiff_t>(first + have), out);
        }
        return;
    }
    // A copy reads on to there, telling no one.
    SampleStream ahead = *this;
    ahead.walker_->silence_observer();
    std::size_t skip = first - position_;
    while (skip > 0) {
        std::span<const std::int16_t> part = ahead.next(skip);
        if (part.empty()) return;
        skip -= part.size();
    }
    std::size_t got = 0;
    while (got < n) {
        std::span<const std::int16_t> part = ahead.next(n - got);
        if (part.empty()) return;
        std::copy(part.begin(), part.end(), out + got);
        got += part.size();
    }
}

void render_pieces(SampleStream& samples, const std::vector<Piece>& pieces, int chain_channels,
                   const RenderOptions& options, bool unroll, FrameSink& sink) {
    Renderer(samples, pieces, chain_channels, options, sink).run(unroll);
}

std::uint64_t output_frames(const Piece& piece, double rate_hz) {
    if (piece.rate_hz == rate_hz) return piece.frames;
    // In doubles: frames times the rate overflows 32 bits for a voice of
    // 90,000 frames at 48 kHz.
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(piece.frames) * rate_hz / piece.rate_hz));
}

std::uint64_t rendered_frames(const VoiceChain& plan, double rate_hz, std::uint32_t endless_passes) {
    constexpr std::uint64_t kEndless = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t total = 0, body = 0, passes = 1;
    bool in_loop = false;
    for (const Piece& piece : plan.pieces) {
        switch (piece.kind) {
            case Piece::Kind::kSound:
            case Piece::Kind::kSilence:
                (in_loop ? body : total) += output_frames(piece, rate_hz);
                break;
            case Piece::Kind::kRepeatStart:
                in_loop = true;
                body = 0;
                passes = piece.repeats != kRepeatForever ? piece.repeats + 1u
                         : endless_passes                ? endless_passes
                                                         : kEndless;
                break;
            case Piece::Kind::kRepeatEnd:
                in_loop = false;
                if (body == 0) break;
                if (passes == kEndless) return kEndless;
                total += body * passes;
                break;
        }
    }
    return total;
}

void render_voice(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                  const VoiceChain& plan, const RenderOptions& options, FrameSink& sink) {
    SampleStream samples(source, offset, limits);
    render_pieces(samples, plan.pieces, plan.channels, options, true, sink);
}

}  // namespace card
