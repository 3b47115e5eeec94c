// The card's ADPCM: 4-, 2.6- and 2-bit codes that step an 8-bit reference
// sample up or down by an amount that adapts to the signal.  A voice block
// starts with its reference byte, which is also its first sample; the
// decoder's state then carries on through the block's continuations.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace card {

enum class AdpcmBits : std::uint8_t {
    k4,    // two codes per byte
    k2_6,  // three codes per byte: 3, 3 and 2 bits
    k2,    // four codes per byte
};

struct AdpcmState {
    std::uint8_t reference = 128;
    std::uint8_t step = 0;  // index of the step size, 0 the smallest
};

// Samples one payload byte gives.
constexpr std::size_t adpcm_samples_per_byte(AdpcmBits bits) {
    return bits == AdpcmBits::k4 ? 2 : bits == AdpcmBits::k2_6 ? 3 : 4;
}

// A new block: the reference byte, with the smallest step.
constexpr AdpcmState adpcm_start(std::uint8_t reference) {
    return {reference, 0};
}

// Decodes the code bytes into unsigned 8-bit samples, most significant code
// first; `out` holds adpcm_samples_per_byte samples for each byte.
void decode_adpcm(AdpcmBits bits, AdpcmState& state, std::span<const std::uint8_t> codes,
                  std::uint8_t* out);

// The 4-bit ADPCM of the newer voice format (type 9, format 0x200): a
// signed 16-bit prediction that decays by 1/128 each sample, moved by a
// step that grows on large codes and shrinks on small ones.  There is no
// reference byte: a block starts from 0 with the smallest step, one state
// a channel, and continuations carry it on.
struct CtAdpcmState {
    std::int32_t prediction = 0;
    std::int32_t step = 511;
};

// Decodes two codes a byte, the high nibble first, into signed 16-bit
// samples: in mono both go to states[0]; in stereo (two states) each byte
// is one frame, the high nibble left and the low right.  `out` holds two
// samples for each byte.
void decode_ct_adpcm(std::span<CtAdpcmState> states, std::span<const std::uint8_t> codes,
                     std::int16_t* out);

}  // namespace card
