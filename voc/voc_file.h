// A voice file's header, and what the listing and the messages say of a
// voice as the card walks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/voice_stream.h"

namespace voc {

constexpr std::size_t kHeaderBytes = 26;

struct VocHeader {
    std::string signature;  // the first 19 bytes as text
    std::uint16_t data_offset = 0;
    std::uint16_t version = 0;
    std::uint16_t check_word = 0;
};

// The check word a header of this version holds.
constexpr std::uint16_t check_word_for(std::uint16_t version) {
    return static_cast<std::uint16_t>(0xFFFF - version + 0x1234);
}

// Reads and checks the header; what is wrong with it, or nothing.
std::optional<std::string> read_header(const card::ByteSource& source, VocHeader& header);

// The listing's lines: the header, one a block (as the walk reports them;
// `extended_pending` carries a type 8 block on to the voice block it is
// for), the terminator, and the played length.
std::string describe_header(const std::string& name, const VocHeader& header, std::uint64_t size);
std::string describe_block(const card::BlockReport& block, bool& extended_pending);
std::string describe_end(const card::VoiceChain& chain);  // the terminator's line, or ""
std::string played_line(const card::VoiceChain& chain);

// What a walk's end says of the file: nothing for a terminator; otherwise
// where and why the card stops there.  `last` is the last block reported.
struct EndNote {
    enum class Kind { kNone, kNoTerminator, kBadBlock } kind = Kind::kNone;
    std::string text;
};
EndNote end_note(const card::VoiceChain& chain, const card::ByteSource& source,
                 const std::optional<card::BlockReport>& last);

// A block the walk skipped or dropped, in words, or "".
std::string skipped_note(const card::BlockReport& block);

// Whether the chain holds anything to play.
bool has_sound(const card::VoiceChain& chain);
// How long the voice plays, in seconds: its loops as many times as they
// repeat, an endless one once.
double played_seconds(const card::VoiceChain& chain);
// Whether the chain holds a loop that repeats until stopped.
bool has_endless_loop(const card::VoiceChain& chain);

// A rate or a length as the listing shows it: up to `decimals` places,
// without trailing zeros ("8000", "21333.333").
std::string number(double value, int decimals);

const char* type_name(std::uint8_t type);
std::string block_name(std::size_t offset, std::uint8_t type);

}  // namespace voc
