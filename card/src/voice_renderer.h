// What the card's device is given for a voice, made piece by piece in
// play order (card/voice_stream.h): the driver's Play prepares a whole
// voice with it (prepared_voice.h), a program that converts or plays a
// file streams it.  Every sound piece is converted as a stream of its own,
// with up to kContextFrames of the frames that play next to it on either
// side (its neighbours at the same rate; round a loop, the way the loop
// goes), so joins and loops are seamless; sound at the output's rate is
// copied as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "card/voice_stream.h"
#include "voice_walker.h"

namespace card {

// Context on each side of a converted piece: more than the converter's
// filter reaches.
constexpr std::uint64_t kContextFrames = 1024;

// A chain's samples in walk order, read forward: the samples a walk kept
// (the driver's), or a walk of the source that decodes them as they are
// read (a file's).  A copy stands where its original stood and reads on
// from there on its own, so a loop's body can be read again.
class SampleStream {
  public:
    explicit SampleStream(std::span<const std::int16_t> samples);
    SampleStream(const ByteSource& source, std::size_t offset, const WalkLimits& limits);

    // The next samples, up to max (at least one while any is left; none at
    // the end), valid until the next call.
    std::span<const std::int16_t> next(std::size_t max);
    // The n samples from `first` on (first at or past position()), without
    // reading on; zeros for any past the end.
    void look_ahead(std::size_t first, std::size_t n, std::int16_t* out) const;
    std::size_t position() const { return position_; }

  private:
    // Makes the unread samples at least n, or all that are left.
    void fill(std::size_t n);

    std::span<const std::int16_t> kept_;
    std::optional<VoiceWalker> walker_;
    std::vector<std::int16_t> pending_;  // decoded, from pending_at_ on unread
    std::size_t pending_at_ = 0;
    std::vector<std::int16_t> spare_;
    std::size_t position_ = 0;  // samples read
};

// Renders the pieces in order to the sink.  unroll: loops played out (as
// the options say), otherwise each piece once (a loop's body once, its
// ends left to the player).
void render_pieces(SampleStream& samples, const std::vector<Piece>& pieces, int chain_channels,
                   const RenderOptions& options, bool unroll, FrameSink& sink);

}  // namespace card
