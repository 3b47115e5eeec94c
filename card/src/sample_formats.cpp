#include "sample_formats.h"

namespace card {

// A-law: every other bit is inverted; a 3-bit segment (exponent) and a
// 4-bit mantissa, the sign bit set for positive values.
std::int16_t from_a_law(std::uint8_t code) {
    code ^= 0x55;
    int mantissa = (code & 0x0F) << 4;
    int segment = (code >> 4) & 0x07;
    int magnitude = segment == 0 ? mantissa + 8 : (mantissa + 0x108) << (segment - 1);
    return static_cast<std::int16_t>(code & 0x80 ? magnitude : -magnitude);
}

// mu-law: all bits inverted; the biased magnitude doubles with each
// segment, the sign bit set for negative values.
std::int16_t from_mu_law(std::uint8_t code) {
    code = static_cast<std::uint8_t>(~code);
    int biased = (((code & 0x0F) << 3) + 0x84) << ((code >> 4) & 0x07);
    return static_cast<std::int16_t>(code & 0x80 ? 0x84 - biased : biased - 0x84);
}

}  // namespace card
