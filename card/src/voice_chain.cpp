/*
 * Walks the blocks of a voice and builds a chain of pieces: sounds, silences and paired repeat
 * marks. Each step() either takes one block through block() or, while a sound is open, decodes a
 * stretch of its data; end_block() closes the sound, reports it and moves to the next block. The
 * same walk serves two uses: decoding gives 16-bit samples as it goes, while planning reads only
 * headers and fields and counts the frames. When the walk ends, finish() tidies the chain, which
 * may be taken only after that.
 */
#include "voice_chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sample_formats.h"
#include "voice_walker.h"

namespace card {
namespace {

// Marks a repeat start that has no end yet. repeat_end() replaces it, and finish() drops the
// starts that still have it.
constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);
constexpr std::uint16_t kCtAdpcmFormat = 0x0200;
// A sound block's data is decoded this much at a time: a multiple of
// every frame's size, so only a block's end cuts a frame.
constexpr std::size_t kStretchBytes = 32768;
// Decoding reads the source this much at a time.
constexpr std::size_t kReadWindowBytes = 256 * 1024;

// The bytes of a block's data that its fields take, and that a listing
// shows: a text's whole (up to kReportBytes).
std::size_t report_prefix(std::uint8_t type) {
    // For the types with fixed fields these counts must cover what block() reads through data[]
    // and word(), since only this many bytes are copied for it. Types 2 and 7 have no fields and
    // take 0.
    switch (type) {
        case 1:
        case 4:
        case 6:
            return 2;
        case 3:
            return 3;
        case 5:
            return kReportBytes;
        case 8:
            return 4;
        case 9:
            return 12;
        default:
            return 0;
    }
}

}  // namespace

std::size_t SpanSource::read_at(std::uint64_t offset, std::span<std::uint8_t> into) const {
    // Tested first, so that the subtraction below cannot wrap round. A read across the end gives a
    // short count, and one at or past the end gives 0.
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, n);
    return n;
}

// Keeps pointers to the source and the observer, so both must outlive the walker. An empty
// observer is turned into null here, which leaves later code a single test.
VoiceWalker::VoiceWalker(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                         const BlockObserver* observer, bool decode)
    : source_(&source),
      size_(source.size()),
      limits_(limits),
      observer_(observer && *observer ? observer : nullptr),
      decode_(decode),
      pos_(offset) {}

VoiceWalker::Voice VoiceWalker::voice_block_format(double rate_hz, std::uint8_t packing,
                                                   std::uint8_t channels) {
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
        // A packing other than 1, 2 or 3, so 0 too, is taken as plain 8-bit sound.
        default:
            voice.coding = Coding::kUnsigned8;
            break;
    }
    return voice;
}

const char* VoiceWalker::coding_name(const Voice& voice) {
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

// Gives up to n bytes at a place in the source, fewer where the source ends and none past it. The
// span may point into read_, so it holds only until the next call, which may refill that buffer.
std::span<const std::uint8_t> VoiceWalker::bytes_at(std::uint64_t at, std::size_t n) {
    if (at >= size_) return {};
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - at));
    if (const std::uint8_t* memory = source_->memory()) return {memory + at, n};
    // Decoding reads ahead a window at a time; the plan reads what it asks.
    if (at >= window_at_ && at + n <= window_at_ + read_.size())
        return std::span<const std::uint8_t>(read_).subspan(static_cast<std::size_t>(at - window_at_), n);
    // While decoding, a miss fetches 256 KiB from this place on, enough for eight stretches of 32
    // KiB. A plan fetches only the n bytes, so it passes over sound data without reading it.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(decode_ ? std::max(n, kReadWindowBytes) : n, size_ - at));
    read_.resize(want);
    const std::size_t got = source_->read_at(at, read_);
    // Cut to what came, so that a short read leaves no stale bytes in the window for a later call
    // to find.
    read_.resize(got);
    window_at_ = at;
    return std::span<const std::uint8_t>(read_).first(std::min(n, got));
}

// Records where and why the walk ended and returns false, so that a caller can leave with its
// result; step() then closes the chain.
bool VoiceWalker::fail(std::size_t pos, VoiceChain::End end, std::string reason) {
    chain_.end = end;
    chain_.end_offset = pos;
    chain_.end_reason = std::move(reason);
    return false;
}

bool VoiceWalker::step() {
    if (ended_) return false;
    decoded_.clear();
    const bool on = sound_ ? decode_stretch() : block();
    if (!on) {
        ended_ = true;
        finish();
    }
    // The step that ends the walk still returns true, because it may have decoded sound, as with a
    // last block that is cut short. Only the call after it returns false.
    return true;
}

bool VoiceWalker::block() {
    using End = VoiceChain::End;
    const std::size_t pos = pos_;
    if (pos >= size_) return fail(pos, End::kSegmentEnd);
    // Sixteen bytes hold the header and the longest fixed fields, those of type 9, so usually only
    // a text needs a second read.
    std::span<const std::uint8_t> head = bytes_at(pos, 4 + 12);
    const std::uint8_t type = head[0];
    // A terminator is a single byte without a length, so it is recognised before the check for a
    // whole header.
    if (type == 0) return fail(pos, End::kTerminator);
    if (head.size() < 4) return fail(pos, End::kSegmentEnd, "ends inside its 4-byte header");
    // The length has three bytes, lowest first: 10 27 00 in hex is 0x2710, or 10000 bytes after
    // the header.
    const std::size_t length = head[1] | head[2] << 8 | static_cast<std::size_t>(head[3]) << 16;
    const std::size_t begin = pos + 4;
    const std::size_t end = begin + length;
    const bool cut = end > size_;
    // At least four bytes are known to be there, so begin is not past size_ and this cannot wrap.
    // A block of 1000 bytes with 600 left has 600 inside and is cut.
    const std::size_t inside = std::min<std::uint64_t>(end, size_) - begin;
    const std::size_t prefix = std::min(inside, report_prefix(type));
    if (prefix <= head.size() - 4) {
        report_bytes_.assign(head.begin() + 4, head.begin() + 4 + static_cast<std::ptrdiff_t>(prefix));
    } else {
        std::span<const std::uint8_t> fields = bytes_at(begin, prefix);
        report_bytes_.assign(fields.begin(), fields.end());
    }
    const std::span<const std::uint8_t> data = report_bytes_;
    auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8); };
    // A block whose fixed fields are not all inside ends the walk.  A block
    // that runs past the end does what lies inside (sound plays in part),
    // and the walk ends after it.
    auto needs = [&](std::size_t fixed_bytes, const char* what) {
        // A length too small for the fields makes the block malformed. A sufficient length whose
        // fields run past the source counts as the end of the segment instead.
        if (length < fixed_bytes) return fail(pos, End::kMalformed, what);
        if (inside < fixed_bytes)
            return fail(pos, End::kSegmentEnd,
                        "ends inside its " + std::to_string(fixed_bytes) + " bytes of fields (" +
                            std::to_string(inside) + (inside == 1 ? " is there)" : " are there)"));
        return true;
    };
    report_ = BlockReport{};
    report_.offset = pos;
    report_.type = type;
    report_.length = length;
    report_.cut = cut;
    report_.inside = inside;
    next_ = end;

    switch (type) {
        case 1: {
            if (!needs(2, "voice block without its time constant and packing")) return false;
            // An extended block waits here for the next type 1 block and replaces that block's own
            // rate and packing, and its single channel. It is used once, then forgotten.
            if (extended_) {
                voice_ = voice_block_format(extended_->rate_hz, extended_->packing, extended_->channels);
                extended_.reset();
            } else {
                voice_ = voice_block_format(rate_from_time_constant(data[0]), data[1], 1);
            }
            if (!new_rate_allowed(voice_->rate_hz))
                return fail(pos, End::kMalformed, "more sound rates than the card converts");
            return begin_sound(begin + 2, inside - 2, true);
        }
        case 2:
            // Carries on with voice_ as it stands, with its ADPCM state, so the data has no
            // starting sample of its own.
            if (voice_) return begin_sound(begin, inside, false);
            report_.note = "skipped: no voice before it to carry on";
            break;
        case 3:
            if (!needs(3, "silence block shorter than 3 bytes")) return false;
            // The field holds one less than the length: 0 means 1 frame and 65535 means 65536,
            // which is why the sum is done wider than 16 bits.
            report_.frames = word(0) + 1u;
            report_.rate_hz = rate_from_time_constant(data[2]);
            silence(report_.frames, report_.rate_hz);
            break;
        case 4:
        case 5:
            break;
        case 6:
            if (!needs(2, "repeat block without its count")) return false;
            report_.note = repeat_start(word(0));
            break;
        case 7:
            report_.note = repeat_end();
            break;
        case 8: {
            if (!needs(4, "extended block shorter than 4 bytes")) return false;
            // A mode byte of 1 means stereo; other values are taken as mono.
            std::uint8_t channels = data[3] == 1 ? 2 : 1;
            extended_ = Extended{rate_from_extended_time_constant(word(0), channels), data[2], channels};
            report_.rate_hz = extended_->rate_hz;
            report_.channels = channels;
            break;
        }
        case 9: {
            if (!needs(12, "type 9 block shorter than its 12-byte header")) return false;
            // The rate is 32 bits in two words, low word first: 44100 Hz is 0xAC44 and then 0.
            std::uint32_t rate_hz = word(0) | static_cast<std::uint32_t>(word(2)) << 16;
            std::uint8_t bits = data[4];
            std::uint8_t channels = data[5];
            std::uint16_t format = word(6);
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
                return begin_sound(begin + 12, inside - 12, true);
            }
            voice_.reset();  // its continuations cannot be played either
            report_.note = "skipped: a format the card does not play";
            break;
        }
        default:
            return fail(pos, End::kMalformed, "unknown block type " + std::to_string(type));
    }
    // Blocks without sound are reported here. Sound blocks left through begin_sound() above and
    // are reported by end_block(), after their data.
    report_.data = report_bytes_;
    if (observer_) (*observer_)(report_);
    if (cut) return fail(static_cast<std::size_t>(size_), End::kSegmentEnd);
    pos_ = end;
    return true;
}

// Works out the frames from the byte count alone, so a plan and a decoding agree without looking
// at the data.
std::uint64_t VoiceWalker::count_frames(std::uint64_t data_bytes, bool starts_block) const {
    const Voice& voice = *voice_;
    std::uint64_t samples = 0;
    switch (voice.coding) {
        case Coding::kUnsigned8:
        case Coding::kALaw:
        case Coding::kMuLaw:
            samples = data_bytes;
            break;
        case Coding::kSigned16:
            samples = data_bytes / 2;
            break;
        case Coding::kCtAdpcm:
            samples = 2 * data_bytes;
            break;
        case Coding::kAdpcm: {
            const std::uint64_t per_byte = adpcm_samples_per_byte(voice.adpcm);
            if (!starts_block)
                samples = data_bytes * per_byte;
            else if (data_bytes > 0)
                samples = 1 + (data_bytes - 1) * per_byte;
            break;
        }
    }
    // A frame cut short by the block's end is dropped.
    return samples / voice.channels;
}

// Opens a sound block: limits its frames, adds them to the chain and fills in the report. It needs
// voice_ to be set.
bool VoiceWalker::begin_sound(std::uint64_t data_at, std::uint64_t data_bytes, bool starts_block) {
    const Voice& voice = *voice_;
    std::uint64_t frames = count_frames(data_bytes, starts_block);
    // The frames past the chain's length of sound are dropped.
    const double room = std::floor((limits_.max_sound_seconds - sound_seconds_) * voice.rate_hz);
    const bool fits = static_cast<double>(frames) <= room;
    if (!fits) frames = room > 0 ? static_cast<std::uint64_t>(room) : 0;
    sound_seconds_ += static_cast<double>(frames) / voice.rate_hz;
    if (frames > 0 && voice.coding != Coding::kUnsigned8 && voice.coding != Coding::kAdpcm)
        chain_.sixteen_bit = true;
    add_frames(frames);
    report_.frames = frames;
    report_.rate_hz = voice.rate_hz;
    report_.channels = voice.channels;
    report_.coding = coding_name(voice);
    sound_ = Sound{data_at, data_bytes, frames, starts_block, fits};
    carry_.clear();
    // A plan has no data to decode, so the block closes at once, as does one with no frames.
    if (!decode_ || frames == 0) return end_block();
    return true;
}

// Decodes up to 32768 bytes of the open sound into decoded_, which step() empties before each
// call. The decoder's state stays in voice_, so the next stretch, or a type 2 block, goes on from
// it.
bool VoiceWalker::decode_stretch() {
    Sound& sound = *sound_;
    Voice& voice = *voice_;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sound.left, kStretchBytes));
    std::span<const std::uint8_t> data = bytes_at(sound.at, n);
    // Samples of an unfinished frame come first. A starting stereo ADPCM block at 2 samples a byte
    // gives 1 + 32767 * 2 = 65535 samples in its first stretch: 32767 frames, and one left sample
    // that waits for its partner.
    decoded_.assign(carry_.begin(), carry_.end());
    const std::size_t first = decoded_.size();
    switch (voice.coding) {
        case Coding::kUnsigned8:
            decoded_.resize(first + data.size());
            std::transform(data.begin(), data.end(), decoded_.begin() + static_cast<std::ptrdiff_t>(first),
                           from_unsigned_8);
            break;
        case Coding::kSigned16:
            // An odd last byte is no sample: both the size and the loop leave it out, as
            // count_frames() does.
            decoded_.resize(first + data.size() / 2);
            for (std::size_t i = 0; i + 1 < data.size(); i += 2)
                decoded_[first + i / 2] = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
            break;
        case Coding::kALaw:
            for (std::uint8_t byte : data) decoded_.push_back(from_a_law(byte));
            break;
        case Coding::kMuLaw:
            for (std::uint8_t byte : data) decoded_.push_back(from_mu_law(byte));
            break;
        case Coding::kCtAdpcm:
            // The state is cleared only where a block starts. Clearing it for each stretch would
            // break the sound in the middle of a block.
            if (sound.starts_block) voice.ct_adpcm_state = {};
            decoded_.resize(first + 2 * data.size());
            decode_ct_adpcm(std::span(voice.ct_adpcm_state).first(voice.channels), data,
                            decoded_.data() + first);
            break;
        case Coding::kAdpcm: {
            // The first byte is both the first sample and the decoder's starting level, so it is
            // put out as it is and kept from the packed data.
            if (sound.starts_block && !data.empty()) {
                voice.adpcm_state = adpcm_start(data[0]);
                decoded_.push_back(from_unsigned_8(data[0]));
                data = data.subspan(1);
            }
            adpcm_out_.resize(data.size() * adpcm_samples_per_byte(voice.adpcm));
            decode_adpcm(voice.adpcm, voice.adpcm_state, data, adpcm_out_.data());
            for (std::uint8_t sample : adpcm_out_) decoded_.push_back(from_unsigned_8(sample));
            break;
        }
    }
    // Counts the bytes asked for, not those that came, so left falls even after a short read and
    // the block comes to an end.
    sound.at += n;
    sound.left -= n;
    sound.starts_block = false;
    // Whole frames go on; a frame begun waits for the rest of it.
    const std::size_t channels = voice.channels;
    // The cap by frames_left drops the sound past the chain's limit, so the samples agree with the
    // frames that begin_sound() put in the chain.
    std::uint64_t frames = std::min<std::uint64_t>(decoded_.size() / channels, sound.frames_left);
    carry_.assign(decoded_.begin() + static_cast<std::ptrdiff_t>(frames * channels), decoded_.end());
    decoded_.resize(static_cast<std::size_t>(frames * channels));
    sound.frames_left -= frames;
    if (sound.left == 0 || sound.frames_left == 0) return end_block();
    return true;
}

// Closes the open sound, whether decoded or only planned. The order matters: too much sound ends
// the walk without a report, a cut block is reported and then ends it, and only a whole block
// moves pos_ on.
bool VoiceWalker::end_block() {
    const bool fits = sound_->fits;
    sound_.reset();
    carry_.clear();
    // Not reported: the chain's end says where and why.
    if (!fits) return fail(report_.offset, VoiceChain::End::kMalformed, "more sound than the card holds");
    report_.data = report_bytes_;
    if (observer_) (*observer_)(report_);
    if (report_.cut) return fail(static_cast<std::size_t>(size_), VoiceChain::End::kSegmentEnd);
    pos_ = next_;
    return true;
}

// Counts the different rates of sound blocks; silences do not come here. With a limit of 2, voices
// at 8000, 11025 and again 8000 Hz pass, and a third rate ends the walk. The largest size_t means
// no limit.
bool VoiceWalker::new_rate_allowed(double rate_hz) {
    if (limits_.max_sound_rates == static_cast<std::size_t>(-1)) return true;
    if (std::find(sound_rates_.begin(), sound_rates_.end(), rate_hz) != sound_rates_.end()) return true;
    if (sound_rates_.size() >= limits_.max_sound_rates) return false;
    sound_rates_.push_back(rate_hz);
    return true;
}

void VoiceWalker::add_frames(std::uint64_t frames) {
    const Voice& voice = *voice_;
    if (frames == 0) return;
    // Sound that follows directly at the same rate and channels joins the last piece, whatever its
    // coding, since all of it is decoded to 16 bits. A silence or a repeat mark between them keeps
    // the pieces apart.
    if (!chain_.pieces.empty()) {
        Piece& last = chain_.pieces.back();
        if (last.kind == Piece::Kind::kSound && last.rate_hz == voice.rate_hz &&
            last.channels == voice.channels) {
            last.frames += frames;
            samples_ += static_cast<std::size_t>(frames * voice.channels);
            return;
        }
    }
    Piece piece;
    piece.kind = Piece::Kind::kSound;
    piece.channels = voice.channels;
    piece.rate_hz = voice.rate_hz;
    piece.frames = frames;
    // The place of the piece's first sample among the decoded ones, counted in samples: after 1000
    // stereo frames it is 2000. Plans count it too, though they hold no samples.
    piece.first_sample = samples_;
    samples_ += static_cast<std::size_t>(frames * voice.channels);
    chain_.pieces.push_back(piece);
}

// A silence takes no samples, so samples_ stays as it is and the next sound follows on in the
// decoded data.
void VoiceWalker::silence(std::uint64_t frames, double rate_hz) {
    Piece piece;
    piece.kind = Piece::Kind::kSilence;
    piece.rate_hz = rate_hz;
    piece.frames = frames;
    chain_.pieces.push_back(piece);
}

const char* VoiceWalker::repeat_start(std::uint16_t count) {
    const char* note = open_repeat_ ? "takes the place of the repeat start before it" : "";
    // The card keeps one loop: a start inside a loop takes its place, and
    // the forgotten start, left without a partner, is dropped at the end.
    Piece piece;
    piece.kind = Piece::Kind::kRepeatStart;
    piece.repeats = count;
    piece.partner = kNoPartner;
    // Taken before the push, so it is the index this start is about to get.
    open_repeat_ = chain_.pieces.size();
    chain_.pieces.push_back(piece);
    return note;
}

const char* VoiceWalker::repeat_end() {
    if (!open_repeat_) return "skipped: no repeat start before it";
    std::size_t start = *open_repeat_;
    open_repeat_.reset();
    std::uint64_t body_frames = 0;
    // Only sounds and silences set a frame count. Leaving early below keeps the start without a
    // partner, so finish() removes it while the pieces of the body stay and play once.
    for (std::size_t i = start + 1; i < chain_.pieces.size(); ++i) body_frames += chain_.pieces[i].frames;
    // A loop with nothing to play in it would spin without end; one that
    // plays once is no loop.  Either is dropped.
    if (body_frames == 0) return "dropped: the loop holds nothing to play";
    if (chain_.pieces[start].repeats == 0) return "";
    Piece piece;
    piece.kind = Piece::Kind::kRepeatEnd;
    piece.partner = start;
    chain_.pieces[start].partner = chain_.pieces.size();
    chain_.pieces.push_back(piece);
    return "";
}

// Runs once, when the walk has ended, and leaves the chain ready to be taken.
void VoiceWalker::finish() {
    std::vector<Piece>& pieces = chain_.pieces;
    // Drop the repeat starts that found no end, and point the pairs at
    // their partners' new places.
    std::vector<std::size_t> new_index(pieces.size(), kNoPartner);
    // For a forgotten start, a start, a sound and an end at 0 to 3, the last three move to 0 to 2.
    // The pair's partners change from 3 and 1 to 2 and 0.
    std::vector<Piece> kept;
    kept.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == Piece::Kind::kRepeatStart && pieces[i].partner == kNoPartner) continue;
        new_index[i] = kept.size();
        kept.push_back(pieces[i]);
    }
    // Each start kept here has an end, and ends are not dropped, so both partners have a new
    // index.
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
    // Without any sound, the first silence sets the rate and the other silences are converted to
    // it.
    if (!sound_rate) {
        for (const Piece& piece : pieces)
            if (piece.kind == Piece::Kind::kSilence) {
                sound_rate = piece.rate_hz;
                break;
            }
    }
    if (sound_rate && one_sound_rate) {
        for (Piece& piece : pieces) {
            if (piece.kind != Piece::Kind::kSilence || piece.rate_hz == *sound_rate) continue;
            // At the highest rates a long silence counts more frames than a
            // block's count can say; it keeps its own rate then.
            const double frames = std::round(static_cast<double>(piece.frames) * *sound_rate / piece.rate_hz);
            if (frames > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) continue;
            piece.frames = static_cast<std::uint64_t>(frames);
            piece.rate_hz = *sound_rate;
        }
    }

    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::Kind::kSound) chain_.channels = std::max<int>(chain_.channels, piece.channels);
        if (piece.kind != Piece::Kind::kSound && piece.kind != Piece::Kind::kSilence) continue;
        // Pieces that play nothing must not widen the range of rates. A min_rate_hz of 0 means
        // that no rate has been seen yet.
        if (piece.frames == 0) continue;
        chain_.min_rate_hz = chain_.min_rate_hz ? std::min(chain_.min_rate_hz, piece.rate_hz) : piece.rate_hz;
        chain_.max_rate_hz = std::max(chain_.max_rate_hz, piece.rate_hz);
    }
}

// Walks and decodes in one go. The samples are gathered in the order of the steps, which is the
// order first_sample counts in.
VoiceChain read_voice_chain(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                            const BlockObserver& observer) {
    VoiceWalker walker(source, offset, limits, &observer, true);
    std::vector<std::int16_t> samples;
    while (walker.step()) samples.insert(samples.end(), walker.decoded().begin(), walker.decoded().end());
    VoiceChain chain = walker.take_chain();
    chain.samples = std::move(samples);
    return chain;
}

VoiceChain read_voice_chain(std::span<const std::byte> segment, std::size_t offset) {
    // The source is a temporary, which lives until the call returns; the walker that points to it
    // is gone by then.
    return read_voice_chain(SpanSource(segment), offset, WalkLimits{});
}

VoiceChain read_voice_chain(std::span<const std::byte> segment, std::size_t offset,
                            const BlockObserver& observer, double max_sound_seconds) {
    WalkLimits limits;
    limits.max_sound_seconds = max_sound_seconds;
    return read_voice_chain(SpanSource(segment), offset, limits, observer);
}

VoiceChain plan_voice(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                      const BlockObserver& observer) {
    // With decode off, the pieces, limits and reports come out of the same walk, but no samples
    // are gathered and the chain goes back without them.
    VoiceWalker walker(source, offset, limits, &observer, false);
    while (walker.step()) {
    }
    return walker.take_chain();
}

}  // namespace card
