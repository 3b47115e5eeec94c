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

}  // namespace card
