/*
 * Turns string pointers into 32-bit tokens and back through a ring of slots. MAKELPSTR files the
 * pointer under the next sequence number, and string_param returns it only while the slot still
 * holds that number. The text is not copied, so it must outlive the token's use.
 */
#include "string_params.h"

#include <array>
#include <cstdint>

#include "win16/dialog.h"

namespace platform {
namespace {

constexpr std::uint32_t kRing = 256;
constexpr std::uint32_t kTokenBit = 0x40000000;
constexpr std::uint32_t kSequenceMask = 0x3FFFFFFF;

struct Entry {
    std::uint32_t sequence = 0;
    const char* text = nullptr;
};

std::array<Entry, kRing> ring;
std::uint32_t next_sequence = 1;

}  // namespace

const char* string_param(LPARAM token) {
    const auto value = static_cast<std::uint32_t>(token);
    if (!(value & kTokenBit)) return nullptr;
    const std::uint32_t sequence = value & kSequenceMask;
    const Entry& entry = ring[sequence % kRing];
    return entry.sequence == sequence ? entry.text : nullptr;
}

}  // namespace platform

LPARAM MAKELPSTR(LPCSTR text) {
    using namespace platform;
    const std::uint32_t sequence = next_sequence;
    next_sequence = (next_sequence + 1) & kSequenceMask;
    // Zero stays the mark of a slot never filled.
    if (next_sequence == 0) next_sequence = 1;
    // Sequence 257 shares slot 1 with sequence 1 and replaces it, so the older token then gives
    // null.
    ring[sequence % kRing] = Entry{sequence, text};
    return static_cast<LPARAM>(kTokenBit | sequence);
}
