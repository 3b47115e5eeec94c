/*
 * Decodes a run of voice blocks in a memory segment into one buffer of 16-bit samples and a list
 * of pieces (sound, silence, repeat marks) that says how to play it. Each read_voice_chain call
 * makes a Walker for a single walk: block() is called until it answers false, appending pieces and
 * samples, and finish() then settles repeat partners and silence rates. The current voice, a
 * pending type 8 block and the open repeat are carried from block to block in the Walker. Bad
 * input does not throw: the walk ends there, the chain keeps what came before, and its end fields
 * say where and why.
 */
#include "voice_chain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "adpcm.h"
#include "sample_formats.h"

namespace card {
namespace {

// The largest index there is, so it cannot be mistaken for a piece's place; it marks a repeat
// start whose end has not been found.
constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

enum class Coding : std::uint8_t { kUnsigned8, kSigned16, kALaw, kMuLaw, kAdpcm, kCtAdpcm };

constexpr std::uint16_t kCtAdpcmFormat = 0x0200;

// The voice that a continuation block carries on.
struct Voice {
    Coding coding = Coding::kUnsigned8;
    AdpcmBits adpcm = AdpcmBits::k4;
    // Decoder states live with the voice, so a type 2 block goes on from the exact point where the
    // block before it stopped.
    AdpcmState adpcm_state;
    std::array<CtAdpcmState, 2> ct_adpcm_state;  // one a channel
    double rate_hz = 0;
    std::uint8_t channels = 1;
};

// What a type 8 block announces for the next voice block.
struct Extended {
    double rate_hz = 0;
    std::uint8_t packing = 0;
    std::uint8_t channels = 1;
};

// Packings other than 1, 2 and 3 play as unsigned 8-bit, so an unknown packing never ends the
// walk. The decoder state starts out fresh.
Voice voice_block_format(double rate_hz, std::uint8_t packing, std::uint8_t channels) {
    Voice voice;
    voice.rate_hz = rate_hz;
    voice.channels = channels;
    switch (packing) {
        case 1:
            voice.coding = Coding::kAdpcm, voice.adpcm = AdpcmBits::k4;
            break;
        case 2:
            voice.coding = Coding::kAdpcm, voice.adpcm = AdpcmBits::k2_6;
            break;
        case 3:
            voice.coding = Coding::kAdpcm, voice.adpcm = AdpcmBits::k2;
            break;
        default:
            voice.coding = Coding::kUnsigned8;
            break;
    }
    return voice;
}

const char* coding_name(const Voice& voice) {
    switch (voice.coding) {
        case Coding::kUnsigned8:
            return "8-bit unsigned";
        case Coding::kSigned16:
            return "16-bit signed";
        case Coding::kALaw:
            return "A-law";
        case Coding::kMuLaw:
            return "mu-law";
        case Coding::kCtAdpcm:
            return "4-bit ADPCM, new format";
        case Coding::kAdpcm:
            return voice.adpcm == AdpcmBits::k4     ? "4-bit ADPCM"
                   : voice.adpcm == AdpcmBits::k2_6 ? "2.6-bit ADPCM"
                                                    : "2-bit ADPCM";
    }
    return "";
}

class Walker {
  public:
    // Only views of the segment and the observer are kept, so both must outlive the walk.
    Walker(std::span<const std::byte> segment, const BlockObserver* observer,
           double max_sound_seconds)
        : bytes_(reinterpret_cast<const std::uint8_t*>(segment.data()), segment.size()),
          observer_(observer),
          max_sound_seconds_(max_sound_seconds) {}

    VoiceChain walk(std::size_t offset);

  private:
    std::uint16_t word(std::size_t at) const {
        // Low byte first: 0x34 0x12 reads as 0x1234. There is no bounds check here; callers first
        // make sure that the bytes are inside the segment.
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t dword(std::size_t at) const {
        return word(at) | static_cast<std::uint32_t>(word(at + 2)) << 16;
    }

    // Reads one block at `pos`; false when the walk ends there.
    bool block(std::size_t pos, std::size_t& next);
    // Answers false every time, so block() can record the end of the walk and leave in one return
    // statement.
    bool fail(std::size_t pos, VoiceChain::End end, std::string reason = {}) {
        chain_.end = end;
        chain_.end_offset = pos;
        chain_.end_reason = std::move(reason);
        return false;
    }
    // Adds a sound block's frames (added_frames_ says how many); false
    // when they took the chain's sound to its limit, and the walk ends
    // after the part that fits.
    bool sound(std::span<const std::uint8_t> data, bool starts_block);
    // Counts distinct rates of sound only, compared exactly. A rate already seen passes even when
    // the list is full; silence rates are not entered.
    bool new_rate_allowed(double rate_hz) {
        if (std::find(sound_rates_.begin(), sound_rates_.end(), rate_hz) != sound_rates_.end())
            return true;
        if (sound_rates_.size() == kMaxSoundRates) return false;
        sound_rates_.push_back(rate_hz);
        return true;
    }
    bool too_long(std::size_t pos) {
        return fail(pos, VoiceChain::End::kMalformed, "more sound than the card holds");
    }
    void silence(std::uint32_t frames, double rate_hz);
    // Each returns what it did that its block does not say, or "".
    const char* repeat_start(std::uint16_t count);
    const char* repeat_end();
    void finish();

    std::span<const std::uint8_t> bytes_;
    VoiceChain chain_;
    std::optional<Voice> voice_;
    std::optional<Extended> extended_;
    // Index into chain_.pieces. It stays valid during the walk because pieces are only appended
    // until finish().
    std::optional<std::size_t> open_repeat_;
    std::vector<double> sound_rates_;
    // Seconds of sound summed over all rates. Silence and the repeats of a loop do not count
    // towards the limit.
    double sound_seconds_ = 0;
    // Frames kept by the latest sound() call, overwritten by the next one.
    std::uint32_t added_frames_ = 0;
    const BlockObserver* observer_;
    double max_sound_seconds_;
};

VoiceChain Walker::walk(std::size_t offset) {
    std::size_t pos = offset;
    std::size_t next = 0;
    while (block(pos, next)) pos = next;
    // Runs however the walk ended, so a chain cut off by a malformed block is still consistent.
    finish();
    // Moves the samples out instead of copying them, which leaves the Walker good for one walk
    // only.
    return std::move(chain_);
}

bool Walker::block(std::size_t pos, std::size_t& next) {
    using End = VoiceChain::End;
    if (pos >= bytes_.size()) return fail(pos, End::kSegmentEnd);
    std::uint8_t type = bytes_[pos];
    // A terminator is a single byte without a length, so it must be recognised before the 4-byte
    // header is asked for; otherwise one in the segment's last bytes would count as a segment end.
    if (type == 0) return fail(pos, End::kTerminator);
    if (pos + 4 > bytes_.size()) return fail(pos, End::kSegmentEnd);
    // A 24-bit length, low byte first, not counting the header: 0x02 0x01 0x00 is 258 bytes, and
    // the next block starts 262 bytes after this one.
    std::size_t length =
        bytes_[pos + 1] | bytes_[pos + 2] << 8 | static_cast<std::size_t>(bytes_[pos + 3]) << 16;
    std::size_t begin = pos + 4;
    std::size_t end = begin + length;
    bool cut = end > bytes_.size();
    std::span<const std::uint8_t> data =
        bytes_.subspan(begin, std::min(end, bytes_.size()) - begin);
    // A block whose fixed fields are not all inside ends the walk.  A block
    // that runs past the end does what lies inside (sound plays in part),
    // and the walk ends after it.
    auto needs = [&](std::size_t fixed_bytes, const char* what) {
        // The stated length is tested first: a type 9 block that says 5 bytes is malformed, while
        // one that says 12 with only 5 left in the segment is a plain segment end.
        if (length < fixed_bytes) return fail(pos, End::kMalformed, what);
        if (data.size() < fixed_bytes) return fail(pos, End::kSegmentEnd);
        return true;
    };
    BlockReport report;
    report.offset = pos;
    report.type = type;
    report.length = length;
    report.cut = cut;
    report.data = data;
    // Call only after sound(), which sets added_frames_, and with voice_ set.
    auto sounded = [&] {
        report.frames = added_frames_;
        report.rate_hz = voice_->rate_hz;
        report.channels = voice_->channels;
        report.coding = coding_name(*voice_);
    };

    switch (type) {
        case 1: {
            if (!needs(2, "voice block without its time constant and packing")) return false;
            // A pending type 8 block overrides this block's own time constant and packing, whose
            // two bytes are still skipped. It is used up here; other blocks in between leave it
            // waiting.
            if (extended_) {
                voice_ =
                    voice_block_format(extended_->rate_hz, extended_->packing, extended_->channels);
                extended_.reset();
            } else {
                voice_ = voice_block_format(rate_from_time_constant(data[0]), data[1], 1);
            }
            if (!new_rate_allowed(voice_->rate_hz))
                return fail(pos, End::kMalformed, "more sound rates than the card converts");
            // When the limit is reached, the part that fits stays in the chain, but the walk ends
            // before the observer hears of this block.
            if (!sound(data.subspan(2), true)) return too_long(pos);
            sounded();
            break;
        }
        // The data is all sound, with no header. The voice's rate was admitted by the block that
        // set it, so it is not checked again, and silence in between does not break the
        // continuation.
        case 2:
            if (voice_ && !sound(data, false)) return too_long(pos);
            if (voice_)
                sounded();
            else
                report.note = "skipped: no voice before it to carry on";
            break;
        case 3:
            if (!needs(3, "silence block shorter than 3 bytes")) return false;
            // The field holds the length less one: 0 means 1 frame and 65535 means 65536, so a
            // silence is never empty when read.
            report.frames = word(begin) + 1u;
            report.rate_hz = rate_from_time_constant(data[2]);
            silence(report.frames, report.rate_hz);
            break;
        // These add nothing to the chain; the observer still gets their report.
        case 4:
        case 5:
            break;
        case 6:
            if (!needs(2, "repeat block without its count")) return false;
            report.note = repeat_start(word(begin));
            break;
        case 7:
            report.note = repeat_end();
            break;
        case 8: {
            if (!needs(4, "extended block shorter than 4 bytes")) return false;
            std::uint8_t channels = data[3] == 1 ? 2 : 1;
            extended_ = Extended{rate_from_extended_time_constant(word(begin), channels), data[2],
                                 channels};
            report.rate_hz = extended_->rate_hz;
            report.channels = channels;
            break;
        }
        case 9: {
            if (!needs(12, "type 9 block shorter than its 12-byte header")) return false;
            std::uint32_t rate_hz = dword(begin);
            std::uint8_t bits = data[4];
            std::uint8_t channels = data[5];
            std::uint16_t format = word(begin + 6);
            // sound() divides by the rate, so zero has to be turned away before it.
            if (rate_hz == 0) return fail(pos, End::kMalformed, "type 9 block at 0 Hz");
            if (channels != 1 && channels != 2)
                return fail(pos, End::kMalformed, "type 9 block with neither 1 nor 2 channels");
            Voice voice;
            voice.rate_hz = rate_hz;
            voice.channels = channels;
            bool playable = true;
            if ((format == 0 || format == 4) && bits == 8)
                voice.coding = Coding::kUnsigned8;
            else if ((format == 0 || format == 4) && bits == 16)
                voice.coding = Coding::kSigned16;
            else if (format == 6 && bits == 8)
                voice.coding = Coding::kALaw;
            else if (format == 7 && bits == 8)
                voice.coding = Coding::kMuLaw;
            else if (format == kCtAdpcmFormat)
                voice.coding = Coding::kCtAdpcm;  // always 4 bits, whatever the field says
            else
                playable = false;
            if (playable) {
                voice_ = voice;
                if (!new_rate_allowed(voice_->rate_hz))
                    return fail(pos, End::kMalformed, "more sound rates than the card converts");
                if (!sound(data.subspan(12), true)) return too_long(pos);
                sounded();
            } else {
                voice_.reset();  // its continuations cannot be played either
                report.note = "skipped: a format the card does not play";
            }
            break;
        }
        default:
            return fail(pos, End::kMalformed, "unknown block type " + std::to_string(type));
    }
    // The pointer is null when the caller wants no reports, and the observer itself may be empty;
    // both are tested before the call.
    if (observer_ && *observer_) (*observer_)(report);
    // The end offset is the segment's size here, not this block's start, because the block's
    // available part has been used.
    if (cut) return fail(bytes_.size(), End::kSegmentEnd);
    next = end;
    return true;
}

// Needs voice_ to be set. Decodes everything first and trims afterwards, so the limit works alike
// for every coding.
bool Walker::sound(std::span<const std::uint8_t> data, bool starts_block) {
    Voice& voice = *voice_;
    std::vector<std::int16_t>& samples = chain_.samples;
    std::size_t first = samples.size();
    switch (voice.coding) {
        case Coding::kUnsigned8:
            for (std::uint8_t byte : data) samples.push_back(from_unsigned_8(byte));
            break;
        case Coding::kSigned16:
            // An odd last byte is half a sample and is left out.
            for (std::size_t i = 0; i + 1 < data.size(); i += 2)
                samples.push_back(static_cast<std::int16_t>(data[i] | data[i + 1] << 8));
            break;
        case Coding::kALaw:
            for (std::uint8_t byte : data) samples.push_back(from_a_law(byte));
            break;
        case Coding::kMuLaw:
            for (std::uint8_t byte : data) samples.push_back(from_mu_law(byte));
            break;
        case Coding::kCtAdpcm: {
            if (starts_block) voice.ct_adpcm_state = {};
            // The decoder writes through a bare pointer, so room for two samples a byte is made
            // beforehand.
            samples.resize(first + 2 * data.size());
            decode_ct_adpcm(std::span(voice.ct_adpcm_state).first(voice.channels), data,
                            samples.data() + first);
            break;
        }
        case Coding::kAdpcm: {
            // The first byte of a new block is a whole reference sample: it seeds the decoder and
            // is also played. A continuation has none, so all its bytes are codes.
            if (starts_block) {
                if (data.empty()) break;
                voice.adpcm_state = adpcm_start(data[0]);
                samples.push_back(from_unsigned_8(data[0]));
                data = data.subspan(1);
            }
            std::vector<std::uint8_t> decoded(data.size() * adpcm_samples_per_byte(voice.adpcm));
            decode_adpcm(voice.adpcm, voice.adpcm_state, data, decoded.data());
            for (std::uint8_t sample : decoded) samples.push_back(from_unsigned_8(sample));
            break;
        }
    }
    // A frame cut short by the block's end is dropped, and the frames past
    // the chain's length of sound.
    std::size_t frames = (samples.size() - first) / voice.channels;
    // With a limit of 10 s, 9.5 s used and a rate of 8000 Hz, room is 4000 frames; a block of 5000
    // keeps 4000 and the answer is false.
    const double room = std::floor((max_sound_seconds_ - sound_seconds_) * voice.rate_hz);
    const bool fits = static_cast<double>(frames) <= room;
    // Room is tested before the cast because a negative double cannot be converted to an unsigned
    // size.
    if (!fits) frames = room > 0 ? static_cast<std::size_t>(room) : 0;
    // Leaves the buffer ending on a whole frame: 5 stereo samples make 2 frames, and the fifth is
    // cut off.
    samples.resize(first + frames * voice.channels);
    sound_seconds_ += static_cast<double>(frames) / voice.rate_hz;
    added_frames_ = static_cast<std::uint32_t>(frames);
    if (frames == 0) return fits;

    // Only sound() appends samples, so a sound piece at the back ends exactly where this data
    // begins and can simply grow. Silence or a repeat mark in between forces a new piece, which
    // keeps loop borders on piece borders.
    if (!chain_.pieces.empty()) {
        Piece& last = chain_.pieces.back();
        if (last.kind == Piece::Kind::kSound && last.rate_hz == voice.rate_hz &&
            last.channels == voice.channels) {
            last.frames += static_cast<std::uint32_t>(frames);
            return fits;
        }
    }
    Piece piece;
    piece.kind = Piece::Kind::kSound;
    piece.channels = voice.channels;
    piece.rate_hz = voice.rate_hz;
    piece.frames = static_cast<std::uint32_t>(frames);
    // Counted in samples, not frames.
    piece.first_sample = first;
    chain_.pieces.push_back(piece);
    return fits;
}

void Walker::silence(std::uint32_t frames, double rate_hz) {
    Piece piece;
    piece.kind = Piece::Kind::kSilence;
    piece.rate_hz = rate_hz;
    piece.frames = frames;
    chain_.pieces.push_back(piece);
}

const char* Walker::repeat_start(std::uint16_t count) {
    const char* note = open_repeat_ ? "takes the place of the repeat start before it" : "";
    // The card keeps one loop: a start inside a loop takes its place, and
    // the forgotten start, left without a partner, is dropped at the end.
    Piece piece;
    piece.kind = Piece::Kind::kRepeatStart;
    piece.repeats = count;
    piece.partner = kNoPartner;
    open_repeat_ = chain_.pieces.size();
    chain_.pieces.push_back(piece);
    return note;
}

const char* Walker::repeat_end() {
    if (!open_repeat_) return "skipped: no repeat start before it";
    std::size_t start = *open_repeat_;
    // Forgotten on every path below, so a second end block finds no start, and a start whose loop
    // is dropped keeps no partner and is removed by finish().
    open_repeat_.reset();
    std::uint64_t body_frames = 0;
    for (std::size_t i = start + 1; i < chain_.pieces.size(); ++i)
        body_frames += chain_.pieces[i].frames;
    // A loop with nothing to play in it would spin without end; one that
    // plays once is no loop.  Either is dropped.
    if (body_frames == 0) return "dropped: the loop holds nothing to play";
    if (chain_.pieces[start].repeats == 0) return "";
    Piece piece;
    piece.kind = Piece::Kind::kRepeatEnd;
    piece.partner = start;
    // The size before the push is the index the end piece is about to get, so this must come
    // first.
    chain_.pieces[start].partner = chain_.pieces.size();
    chain_.pieces.push_back(piece);
    return "";
}

void Walker::finish() {
    std::vector<Piece>& pieces = chain_.pieces;
    // Drop the repeat starts that found no end, and point the pairs at
    // their partners' new places.
    std::vector<std::size_t> new_index(pieces.size(), kNoPartner);
    std::vector<Piece> kept;
    kept.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // For start, start, sound, end, the first start goes and the rest move to 0, 1 and 2; the
        // pair that pointed at 3 and 1 then points at 2 and 0.
        if (pieces[i].kind == Piece::Kind::kRepeatStart && pieces[i].partner == kNoPartner)
            continue;
        new_index[i] = kept.size();
        kept.push_back(pieces[i]);
    }
    // A kept mark's partner is always kept too, since the two were linked together, so no lookup
    // yields kNoPartner.
    for (Piece& piece : kept)
        if (piece.kind == Piece::Kind::kRepeatStart || piece.kind == Piece::Kind::kRepeatEnd)
            piece.partner = new_index[piece.partner];
    pieces = std::move(kept);

    // Silence is a length of time: count it at the rate of the sound, when
    // all of the sound has one, so the chain plays at a single rate.
    std::optional<double> sound_rate;
    bool one_sound_rate = true;
    for (const Piece& piece : pieces) {
        if (piece.kind != Piece::Kind::kSound) continue;
        if (!sound_rate)
            sound_rate = piece.rate_hz;
        else if (*sound_rate != piece.rate_hz)
            one_sound_rate = false;
    }
    // A chain of silence alone takes the rate of its first silence for all of them.
    if (!sound_rate) {
        for (const Piece& piece : pieces)
            if (piece.kind == Piece::Kind::kSilence) {
                sound_rate = piece.rate_hz;
                break;
            }
    }
    if (sound_rate && one_sound_rate) {
        for (Piece& piece : pieces) {
            // 1000 frames at 8000 Hz are 0.125 s; beside sound at 11025 Hz they become 1378
            // frames. A very short silence may round to 0 frames.
            if (piece.kind != Piece::Kind::kSilence || piece.rate_hz == *sound_rate) continue;
            // At the highest rates a long silence counts more frames than a
            // piece holds; it keeps its own rate then.
            const double frames = std::round(piece.frames * *sound_rate / piece.rate_hz);
            if (frames > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) continue;
            piece.frames = static_cast<std::uint32_t>(frames);
            piece.rate_hz = *sound_rate;
        }
    }

    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::Kind::kSound)
            chain_.channels = std::max<int>(chain_.channels, piece.channels);
        if (piece.kind != Piece::Kind::kSound && piece.kind != Piece::Kind::kSilence) continue;
        // An empty piece plays nothing, so its rate must not widen the range.
        if (piece.frames == 0) continue;
        // Zero stands for no rate yet; taken as a rate, it would win every minimum.
        chain_.min_rate_hz =
            chain_.min_rate_hz ? std::min(chain_.min_rate_hz, piece.rate_hz) : piece.rate_hz;
        chain_.max_rate_hz = std::max(chain_.max_rate_hz, piece.rate_hz);
    }
}

}  // namespace

VoiceChain read_voice_chain(std::span<const std::byte> segment, std::size_t offset) {
    return Walker(segment, nullptr, kMaxSoundSeconds).walk(offset);
}

VoiceChain read_voice_chain(std::span<const std::byte> segment, std::size_t offset,
                            const BlockObserver& observer, double max_sound_seconds) {
    return Walker(segment, &observer, max_sound_seconds).walk(offset);
}

}  // namespace card
