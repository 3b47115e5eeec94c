#include "adpcm.h"

#include <algorithm>

namespace card {
namespace {

// Each code is a sign bit above a magnitude.  The change to the reference
// is the magnitude's entry in the row of the current step; a large
// magnitude (kStepUpFrom and above) moves to the next larger step,
// magnitude 0 to the next smaller one.
constexpr std::uint8_t kDeltas4[4][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7},
    {1, 3, 5, 7, 9, 11, 13, 15},
    {2, 6, 10, 14, 18, 22, 26, 30},
    {4, 12, 20, 28, 36, 44, 52, 60},
};
constexpr std::uint8_t kDeltas3[5][4] = {
    {0, 1, 2, 3}, {1, 3, 5, 7}, {2, 6, 10, 14}, {4, 12, 20, 28}, {5, 15, 25, 35},
};
constexpr std::uint8_t kDeltas2[6][2] = {
    {0, 1}, {1, 3}, {2, 6}, {4, 12}, {8, 24}, {16, 48},
};

// One code of kMagnitudeBits bits plus its sign bit.
template <int kMagnitudeBits, int kSteps, unsigned kStepUpFrom>
std::uint8_t step(AdpcmState& state, unsigned code,
                  const std::uint8_t (&deltas)[kSteps][1 << kMagnitudeBits]) {
    constexpr unsigned kMagnitudeMask = (1u << kMagnitudeBits) - 1;
    unsigned magnitude = code & kMagnitudeMask;
    int delta = deltas[state.step][magnitude];
    if (code & (1u << kMagnitudeBits)) delta = -delta;
    state.reference = static_cast<std::uint8_t>(std::clamp(state.reference + delta, 0, 255));
    if (magnitude >= kStepUpFrom) {
        if (state.step < kSteps - 1) ++state.step;
    } else if (magnitude == 0 && state.step > 0) {
        --state.step;
    }
    return state.reference;
}

// How the step of the newer ADPCM scales with a code's magnitude, in
// 256ths: magnitudes 0 to 3 shrink it, 4 to 7 grow it.
constexpr std::int32_t kCtStepScale[8] = {230, 230, 230, 230, 307, 409, 512, 614};
constexpr std::int32_t kCtMinStep = 511;
constexpr std::int32_t kCtMaxStep = 32767;

std::int16_t ct_step(CtAdpcmState& state, unsigned code) {
    const std::int32_t magnitude = static_cast<std::int32_t>(code & 7);
    // The change is (magnitude + 1/2) quarter-steps; the prediction
    // decays by 2/256 first, so a silent stretch settles back to 0.
    const std::int32_t change = (2 * magnitude + 1) * state.step >> 3;
    const std::int32_t decayed = state.prediction * 254 >> 8;
    state.prediction = std::clamp(decayed + (code & 8 ? -change : change), -32768, 32767);
    state.step = std::clamp(kCtStepScale[magnitude] * state.step >> 8, kCtMinStep, kCtMaxStep);
    return static_cast<std::int16_t>(state.prediction);
}

}  // namespace

void decode_ct_adpcm(std::span<CtAdpcmState> states, std::span<const std::uint8_t> codes,
                     std::int16_t* out) {
    CtAdpcmState& high = states[0];
    CtAdpcmState& low = states[states.size() - 1];
    for (std::uint8_t byte : codes) {
        *out++ = ct_step(high, byte >> 4);
        *out++ = ct_step(low, byte & 0x0F);
    }
}

void decode_adpcm(AdpcmBits bits, AdpcmState& state, std::span<const std::uint8_t> codes,
                  std::uint8_t* out) {
    switch (bits) {
        case AdpcmBits::k4:
            for (std::uint8_t byte : codes) {
                *out++ = step<3, 4, 5>(state, byte >> 4, kDeltas4);
                *out++ = step<3, 4, 5>(state, byte & 0x0F, kDeltas4);
            }
            break;
        case AdpcmBits::k2_6:
            // The last code has two bits: they are the high bits of a
            // three-bit code whose low bit is 0.
            for (std::uint8_t byte : codes) {
                *out++ = step<2, 5, 3>(state, byte >> 5, kDeltas3);
                *out++ = step<2, 5, 3>(state, (byte >> 2) & 0x07, kDeltas3);
                *out++ = step<2, 5, 3>(state, (byte & 0x03) << 1, kDeltas3);
            }
            break;
        case AdpcmBits::k2:
            for (std::uint8_t byte : codes) {
                *out++ = step<1, 6, 1>(state, byte >> 6, kDeltas2);
                *out++ = step<1, 6, 1>(state, (byte >> 4) & 0x03, kDeltas2);
                *out++ = step<1, 6, 1>(state, (byte >> 2) & 0x03, kDeltas2);
                *out++ = step<1, 6, 1>(state, byte & 0x03, kDeltas2);
            }
            break;
    }
}

}  // namespace card
