// Conversions of the sample formats a voice block may carry into the
// card's 16-bit signed working samples.  Pure functions; any thread.
#pragma once

#include <cstdint>

namespace card {

constexpr std::int16_t from_unsigned_8(std::uint8_t sample) {
    return static_cast<std::int16_t>((sample - 128) * 256);
}
// ITU-T G.711 companded bytes.
std::int16_t from_a_law(std::uint8_t code);
std::int16_t from_mu_law(std::uint8_t code);

}  // namespace card
