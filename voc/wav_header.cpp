/*
 * Builds the bytes that stand before the samples of a WAV file whose frame count is known in
 * advance. wav_layout works out the sizes, the padding and whether RF64 is needed; wav_header
 * takes those results and appends the chunks in file order through the put helpers. The sizes come
 * from header_bytes, not from the finished vector, so a change to the chunks written must be made
 * in both places.
 */
#include "wav_header.h"

#include <algorithm>

namespace voc {
namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kIeeeFloat = 3;
// Both the largest size a 32-bit field holds and the mark that the real one is elsewhere or too
// big.
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFF;

// Low byte first, as RIFF stores numbers; bits above the 16th are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// RIFF and WAVE, fmt (16 bytes for PCM; 18, with its size field, for a
// non-PCM format), fact for float, the data chunk's header.
std::uint64_t header_bytes(SampleFormat format, bool rf64) {
    const bool pcm = format != SampleFormat::kF32;
    // 44 bytes for PCM and 58 for float; ds64 adds 36, its 8-byte chunk header and 28 bytes of
    // content.
    return 12 + (rf64 ? 36 : 0) + 8 + (pcm ? 16 : 18) + (pcm ? 0 : 12) + 8;
}

}  // namespace

std::string_view format_name(SampleFormat format) {
    switch (format) {
        case SampleFormat::kU8:
            return "u8";
        case SampleFormat::kS16:
            return "s16";
        case SampleFormat::kF32:
            return "f32";
    }
    return "";
}

WavLayout wav_layout(SampleFormat format, int channels, std::uint64_t frames) {
    WavLayout layout;
    layout.data_bytes = frames * static_cast<std::uint64_t>(channels) * bytes_per_sample(format);
    layout.pad = layout.data_bytes % 2 == 1;
    // The RIFF size leaves out the file's first 8 bytes. Three mono u8 frames give 44 - 8 + 3 + 1
    // = 40, in a file of 48. It is tested with the plain header, since the longer one is used only
    // if this size does not fit.
    const std::uint64_t riff = header_bytes(format, false) - 8 + layout.data_bytes + (layout.pad ? 1 : 0);
    layout.rf64 = riff > kUnknown32;
    layout.file_bytes = header_bytes(format, layout.rf64) + layout.data_bytes + (layout.pad ? 1 : 0);
    return layout;
}

std::vector<std::uint8_t> wav_header(SampleFormat format, std::uint32_t rate_hz, int channels,
                                     std::uint64_t frames) {
    const WavLayout layout = wav_layout(format, channels, frames);
    const bool pcm = format != SampleFormat::kF32;
    const std::uint32_t sample_bytes = bytes_per_sample(format);
    const std::uint32_t block_align = sample_bytes * static_cast<std::uint32_t>(channels);
    std::vector<std::uint8_t> out;
    out.reserve(header_bytes(format, layout.rf64));
    put_tag(out, layout.rf64 ? "RF64" : "RIFF");
    put32(out, layout.rf64 ? kUnknown32 : static_cast<std::uint32_t>(layout.file_bytes - 8));
    put_tag(out, "WAVE");
    if (layout.rf64) {
        put_tag(out, "ds64");
        // Three 64-bit sizes and the 32-bit table count: 3 * 8 + 4.
        put32(out, 28);
        put64(out, layout.file_bytes - 8);
        put64(out, layout.data_bytes);
        put64(out, frames);
        put32(out, 0);  // no table of other chunks' sizes
    }
    put_tag(out, "fmt ");
    put32(out, pcm ? 16 : 18);
    put16(out, pcm ? kPcm : kIeeeFloat);
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, rate_hz);
    // A byte rate past 32 bits (rates of gigahertz) says the most it can.
    put32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{rate_hz} * block_align, kUnknown32)));
    put16(out, block_align);
    put16(out, sample_bytes * 8);
    if (!pcm) {
        put16(out, 0);  // no extra format bytes
        put_tag(out, "fact");
        put32(out, 4);
        put32(out, frames > kUnknown32 || layout.rf64 ? kUnknown32 : static_cast<std::uint32_t>(frames));
    }
    put_tag(out, "data");
    // The pad byte is not counted here, though the RIFF size includes it.
    put32(out, layout.rf64 ? kUnknown32 : static_cast<std::uint32_t>(layout.data_bytes));
    return out;
}

}  // namespace voc
