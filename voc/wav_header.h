// The WAV file's header for a stream of known length: PCM for 8- and
// 16-bit samples, IEEE float (with its fact chunk) for 32-bit; past the
// 4 GB a RIFF size holds, RF64 (EBU Tech 3306: its ds64 chunk holds the
// 64-bit sizes, the 32-bit ones say 0xFFFFFFFF).  Pure functions.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace voc {

enum class SampleFormat : std::uint8_t { kU8, kS16, kF32 };

constexpr std::uint32_t bytes_per_sample(SampleFormat format) {
    return format == SampleFormat::kU8 ? 1 : format == SampleFormat::kS16 ? 2 : 4;
}
std::string_view format_name(SampleFormat format);  // "u8", "s16", "f32"

struct WavLayout {
    std::uint64_t data_bytes = 0;
    bool rf64 = false;
    bool pad = false;  // an odd data chunk is followed by a pad byte
    std::uint64_t file_bytes = 0;
};
WavLayout wav_layout(SampleFormat format, int channels, std::uint64_t frames);

// The bytes that go before the samples; the pad byte (if any) goes after.
std::vector<std::uint8_t> wav_header(SampleFormat format, std::uint32_t rate_hz, int channels,
                                     std::uint64_t frames);

}  // namespace voc
