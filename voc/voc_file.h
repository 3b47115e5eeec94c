// A voice file read whole, walked by the card as its Play walks a voice,
// and checked: what `info` lists, `wav` converts and `play` plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "voice_chain.h"

namespace voc {

constexpr std::size_t kHeaderBytes = 26;

struct VocFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
    // The header's fields.
    std::string signature;  // the first 19 bytes as text
    std::uint16_t data_offset = 0;
    std::uint16_t version = 0;
    std::uint16_t check_word = 0;
    // The walk from data_offset over the whole file; offsets in the chain
    // and the reports are from the file's start.
    card::VoiceChain chain;
    std::vector<card::BlockReport> blocks;
    std::vector<std::vector<std::uint8_t>> block_data;  // what each report's data shows
    // Set when the file cannot be played as it is: what is wrong and where.
    std::optional<std::string> error;
    // Told, but the file plays (a voice without its terminator).
    std::vector<std::string> warnings;
};

// Reads and walks the file; a file that cannot be read, a bad header, a
// malformed block or one cut off by the file's end sets `error`.  The
// walk holds up to `max_sound_seconds` of sound (the card's Play holds
// card::kMaxSoundSeconds).
VocFile read_voc_file(const std::string& path, double max_sound_seconds);

// The most sound a voice converted to `rate_hz` may hold: what a WAV
// file's 4 GB hold of mono 32-bit samples at that rate.
double max_sound_seconds_at(int rate_hz);

// The check word a header of this version holds.
constexpr std::uint16_t check_word_for(std::uint16_t version) {
    return static_cast<std::uint16_t>(0xFFFF - version + 0x1234);
}

// The lines `info` prints for the file: the header, one a block, the
// terminator, and the played length.
std::vector<std::string> describe(const VocFile& file);

// How long the voice plays, in seconds: its loops as many times as they
// repeat, an endless one once.
double played_seconds(const card::VoiceChain& chain);
// Whether the chain holds a loop that repeats until stopped.
bool has_endless_loop(const card::VoiceChain& chain);

// A rate or a length as the listing shows it: up to `decimals` places,
// without trailing zeros ("8000", "21333.333").
std::string number(double value, int decimals);

}  // namespace voc
