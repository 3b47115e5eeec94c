// The voice block chain as the card's firmware walks it, read into a form
// the audio thread can play without touching DOS memory: sound as 16-bit
// samples at each block's own rate, silence as a count, repeats as
// matched start and end pieces.
//
// Walking rules.  The walk never reads outside the source it is given
// (card/voice_stream.h: the driver's DOS memory, a file), one block at a
// time, and ends at a terminator (type 0), at a malformed or unknown block,
// or at the source's end; a sound block cut off by the span's end plays the part
// inside it.  What was read before the end plays.
//   1  voice: time constant, packing (0 8-bit unsigned; 1, 2, 3 the 4-,
//      2.6- and 2-bit ADPCM with its reference byte first; other values
//      play as 8-bit unsigned); a type 8 block since the last voice block
//      overrides its rate, packing and channels
//   2  continuation of the voice before it (ADPCM carries on)
//   3  silence: count + 1 samples at its time constant
//   4  marker, 5 text: skipped
//   6  repeat start: what follows up to the next repeat end plays count + 1
//      times, 0xFFFF until stopped.  The card keeps one loop, as its
//      firmware did: a start inside a loop replaces it, and an end without
//      a start is skipped.  A loop whose body holds no frames plays once.
//      Only loops that repeat are kept as pieces: every start has an end,
//      its body holds frames, and it plays at least twice.
//   7  repeat end
//   8  extended: 16-bit time constant, packing, mono/stereo for the next
//      voice block
//   9  rate, bits, channels, format: 8-bit unsigned or 16-bit signed PCM,
//      A-law, mu-law, and 0x200, the 4-bit ADPCM of the new format (its
//      continuations carry the decoder on); blocks of other formats are
//      skipped
// Rates are exact: the time constants give fractions of a Hz, and they are
// kept as such (a double holds each exactly enough to tell any two apart).
// Every rate a block states plays at that rate, from type 9's 1 Hz to its
// 4,294,967,295 Hz; only the length of the sound is bounded: sound beyond
// kMaxSoundSeconds (counted once, however often a loop plays it) ends the
// walk, the block that crosses it playing its part up to there.
// Pure function; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "card/voice_stream.h"

namespace card {

// The sound a chain may hold, in seconds at its own rates: a 64 KB segment
// of 2-bit ADPCM at 1,000 Hz, and then some.  Slower sound would ask for
// more frames at the device's rate than memory holds (a segment at 1 Hz
// lasts 72 hours).
constexpr double kMaxSoundSeconds = 300;
// Sound at more rates than this in one chain is beyond the card: the walk
// ends before the first block at one rate too many.
constexpr std::size_t kMaxSoundRates = 16;
static_assert(WalkLimits{}.max_sound_seconds == kMaxSoundSeconds &&
              WalkLimits{}.max_sound_rates == kMaxSoundRates);

// Walks the chain that starts `offset` bytes into `segment`, with its
// samples.
VoiceChain read_voice_chain(std::span<const std::byte> segment, std::size_t offset);

// The same walk, telling `observer` of each block, with room for
// `max_sound_seconds` of sound instead of kMaxSoundSeconds.
VoiceChain read_voice_chain(std::span<const std::byte> segment, std::size_t offset,
                            const BlockObserver& observer,
                            double max_sound_seconds = kMaxSoundSeconds);

// The walk over any source, with its samples.
VoiceChain read_voice_chain(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                            const BlockObserver& observer = {});

// The rates the time constants give, in Hz per channel, unrounded: the
// card's clock divided down.  One division each, so equal fractions give
// equal doubles.
constexpr double rate_from_time_constant(std::uint8_t tc) {
    return 1000000.0 / (256 - tc);
}
constexpr double rate_from_extended_time_constant(std::uint16_t tc, int channels) {
    return 256000000.0 / ((65536 - tc) * channels);
}

}  // namespace card
