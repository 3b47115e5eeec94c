// The card's second face: a voice walked, prepared and played as a stream,
// for a program that takes voice files from outside (corvane-voc).  The
// driver's function 6 stands on the same engine: its DOS memory is one
// byte source, a file another, and both are walked block by block by the
// one walker, their sound converted piece by piece by the one renderer.
//
// Walking rules (voice_chain.h in the card's sources lists them block by
// block): the walk ends at a terminator, at a malformed or unknown block,
// or at the source's end; a sound block cut off by the end plays the part
// inside it; what was read before the end plays.
//
// Main thread (or any one thread): the walk and the renderer allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace card {

constexpr std::uint16_t kRepeatForever = 0xFFFF;

// A stretch of the voice as it plays: sound at one rate and channel count,
// silence, or the ends of a loop.
struct Piece {
    enum class Kind : std::uint8_t { kSound, kSilence, kRepeatStart, kRepeatEnd };
    Kind kind = Kind::kSound;
    std::uint8_t channels = 1;     // of the samples (sound)
    double rate_hz = 0;            // sound and silence
    std::uint64_t frames = 0;      // sound and silence
    std::size_t first_sample = 0;  // sound: index into the walk's samples, in walk order
    std::uint16_t repeats = 0;     // repeat start: extra plays, or kRepeatForever
    std::size_t partner = 0;       // repeat start: its end; repeat end: its start

    friend bool operator==(const Piece&, const Piece&) = default;
};

// A walk's result.  Walked with its samples (the driver's), `samples`
// holds them, interleaved by each piece's channels; walked for its plan
// alone (a file), it is empty and first_sample still counts them.
struct VoiceChain {
    enum class End : std::uint8_t { kTerminator, kMalformed, kSegmentEnd };

    std::vector<Piece> pieces;
    std::vector<std::int16_t> samples;
    int channels = 1;        // the most of any sound piece
    double min_rate_hz = 0;  // over sound and silence; 0 when none
    double max_rate_hz = 0;
    bool sixteen_bit = false;  // some sound came of 16-bit samples (PCM, A-law, mu-law, the new ADPCM)
    End end = End::kTerminator;
    std::size_t end_offset = 0;  // where the walk stopped, from the source's start
    // What was wrong: a malformed block's fault, or how a block was cut off
    // ("inside its 4-byte header", "inside its fixed fields").
    std::string end_reason;

    bool single_rate() const { return min_rate_hz == max_rate_hz; }
    // The same sound: the same pieces of the same samples.
    bool sounds_as(const VoiceChain& other) const {
        return channels == other.channels && pieces == other.pieces && samples == other.samples;
    }
};

// What the walk made of one block, for a listing of the chain: told for
// each block the walk reads whole or in part, in order; not for the
// terminator, nor for a block that ends the walk as malformed or cut
// inside its fixed fields (the chain's end says where and why).
struct BlockReport {
    std::size_t offset = 0;  // of its type byte, from the source's start
    std::uint8_t type = 0;
    std::size_t length = 0;  // as its header says
    bool cut = false;        // it runs past the source's end
    std::size_t inside = 0;  // bytes of its data inside the source
    // Its first bytes (up to kReportBytes of what lies inside), for the
    // fields and texts a listing shows; valid while the observer runs.
    std::span<const std::uint8_t> data;
    // Sound (1, 2, 9): the frames it added, at the rate and channels they
    // play at; silence (3): its frames at its own rate.
    std::uint64_t frames = 0;
    double rate_hz = 0;
    std::uint8_t channels = 0;
    const char* coding = "";  // of sound: "8-bit unsigned", "4-bit ADPCM", ...
    // What the walk did that the block does not say: "skipped: ...",
    // "dropped: ...", "takes the place of ...", or empty.
    const char* note = "";
};
constexpr std::size_t kReportBytes = 1024;
using BlockObserver = std::function<void(const BlockReport&)>;

// Where a walk reads: positional reads of a voice's bytes.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The bytes from `offset` on, as many as fit `into`; fewer only at the
    // source's end.  A source that cannot read throws.
    virtual std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
    // Its length: the walk reads nothing at or past it.
    virtual std::uint64_t size() const = 0;
    // The bytes themselves when they lie in memory (no copy is made).
    virtual const std::uint8_t* memory() const { return nullptr; }
};

// Bytes in memory: the driver's DOS memory, a test's vector.
class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) const override;
    std::uint64_t size() const override { return bytes_.size(); }
    const std::uint8_t* memory() const override {
        return reinterpret_cast<const std::uint8_t*>(bytes_.data());
    }

  private:
    std::span<const std::byte> bytes_;
};

// The card's bounds, and a converting program's.
struct WalkLimits {
    // The sound a chain may hold, in seconds at its own rates: 300 for the
    // card's Play; a program that streams a file holds any length.
    double max_sound_seconds = 300;
    // Sound at more rates than this ends the walk before the first block
    // at one rate too many: 16 for the card.
    std::size_t max_sound_rates = 16;
};
constexpr WalkLimits kStreamingLimits{1e300, static_cast<std::size_t>(-1)};

// The plan of the voice at `offset`: its pieces, frames and end, without
// its samples (sound is counted, not decoded; only headers are read).
VoiceChain plan_voice(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                      const BlockObserver& observer = {});

// What the renderer gives: frames at the output's rate and channels, in
// order, each chunk either exact (sound copied at its own rate, 16-bit) or
// converted (in [-1, 1]); nothing is kept once a call returns.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void exact(std::span<const std::int16_t> interleaved) = 0;
    virtual void converted(std::span<const float> interleaved) = 0;
    virtual void silence(std::uint64_t frames) = 0;
};

struct RenderOptions {
    double rate_hz = 48000;  // the output's
    int channels = 2;        // the output's: a mono voice sounds on every side, stereo is mixed to one
    // Loops played out: each as often as its count says, and an endless one
    // this many times (0: until the renderer is dropped).
    std::uint32_t endless_passes = 1;
};

// The frames of one piece at the output's rate, as the card rounds them.
std::uint64_t output_frames(const Piece& piece, double rate_hz);
// The frames the renderer gives for the whole plan, loops played out;
// UINT64_MAX for an endless loop played until stopped.
std::uint64_t rendered_frames(const VoiceChain& plan, double rate_hz, std::uint32_t endless_passes);

// Walks the voice again, decoding its sound, and gives what the card's
// device is given for it, loops played out: each sound piece converted
// with the frames that play next to it, as the driver's Play converts it.
// `plan` is plan_voice's for the same bytes.  Throws std::runtime_error
// when a conversion fails; what the source or the sink throws passes on.
void render_voice(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                  const VoiceChain& plan, const RenderOptions& options, FrameSink& sink);

}  // namespace card
