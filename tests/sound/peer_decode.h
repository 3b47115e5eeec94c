// The independent decoders the card's tests compare with: sox and ffmpeg
// decoding a VOC file to signed 16-bit samples.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "voc_blocks.h"

namespace card_test {

inline bool HaveTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` with IN and OUT replaced by the file paths under `dir`;
// the samples it wrote, or nothing when it failed.
inline std::optional<std::vector<std::int16_t>> DecodeWith(const std::string& command_before_in,
                                                           const std::string& between,
                                                           const std::string& after_out,
                                                           const voc::Bytes& file,
                                                           const std::filesystem::path& dir) {
    const std::filesystem::path in = dir / "peer.voc", out = dir / "peer.raw";
    corvane_test::write_file(in, file);
    std::filesystem::remove(out);
    std::string command = command_before_in + " '" + in.string() + "' " + between + " '" +
                          out.string() + "' " + after_out;
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::vector<unsigned char> raw = corvane_test::read_file(out);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(raw[i] | raw[i + 1] << 8));
    return samples;
}

// sox's decoding: the original card's ADPCM as its DSP did it.
inline std::optional<std::vector<std::int16_t>> SoxDecode(const voc::Bytes& file,
                                                          const std::filesystem::path& dir) {
    return DecodeWith("sox -D", "-t s16", "2>/dev/null", file, dir);
}

// ffmpeg's decoding: the only reference for type 9's 4-bit ADPCM (0x200).
inline std::optional<std::vector<std::int16_t>> FfmpegDecode(const voc::Bytes& file,
                                                             const std::filesystem::path& dir) {
    return DecodeWith("ffmpeg -v error -y -i", "-f s16le -acodec pcm_s16le", "</dev/null", file,
                      dir);
}

}  // namespace card_test
