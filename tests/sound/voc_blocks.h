// Voice blocks built in code, byte by byte, for the card's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace voc {

// Bytes of its own type, so a + b finds the concatenation below.
struct Bytes : std::vector<std::uint8_t> {
    using std::vector<std::uint8_t>::vector;
};

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes operator+(Bytes a, std::initializer_list<std::uint8_t> b) { return a + Bytes(b); }

// A block: its type, a 24-bit length and the data.
inline Bytes Block(std::uint8_t type, const Bytes& data) {
    std::size_t length = data.size();
    Bytes block = {type, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(length >> 16)};
    return block + data;
}

inline Bytes Word(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

inline Bytes Voice(std::uint8_t tc, std::uint8_t packing, const Bytes& samples) {
    return Block(1, Bytes{tc, packing} + samples);
}
inline Bytes Continuation(const Bytes& samples) {
    return Block(2, samples);
}
inline Bytes Silence(std::uint16_t count, std::uint8_t tc) {
    return Block(3, Word(count) + Bytes{tc});
}
inline Bytes Marker(std::uint16_t value) {
    return Block(4, Word(value));
}
inline Bytes Text(const std::string& text) {
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    return Block(5, data);
}
inline Bytes RepeatStart(std::uint16_t count) {
    return Block(6, Word(count));
}
inline Bytes RepeatEnd() {
    return Block(7, {});
}
inline Bytes Extended(std::uint16_t tc, std::uint8_t packing, bool stereo) {
    return Block(8, Word(tc) + Bytes{packing, static_cast<std::uint8_t>(stereo ? 1 : 0)});
}
inline Bytes Type9(std::uint32_t rate_hz, std::uint8_t bits, std::uint8_t channels,
                   std::uint16_t format, const Bytes& data) {
    Bytes header = Word(static_cast<std::uint16_t>(rate_hz)) +
                   Word(static_cast<std::uint16_t>(rate_hz >> 16)) + Bytes{bits, channels} +
                   Word(format) + Bytes{0, 0, 0, 0};
    return Block(9, header + data);
}
inline Bytes Terminator() {
    return {0};
}

// A whole file: the standard header, then the blocks.
inline Bytes File(const Bytes& blocks) {
    Bytes file(26);
    std::memcpy(file.data(), "Creative Voice File\x1A", 20);
    file[20] = 26;
    file[22] = 0x0A, file[23] = 0x01;
    file[24] = 0x29, file[25] = 0x11;
    return file + blocks;
}

// n samples counting up from `first` (wrapping), all different from their
// neighbours: a sample out of place shows.
inline Bytes Ramp(std::size_t n, std::uint8_t first = 0) {
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::uint8_t>(first + i);
    return samples;
}

// The float an unsigned 8-bit sample plays as.
inline float Level(std::uint8_t sample) {
    return (sample - 128) / 128.0f;
}

}  // namespace voc
