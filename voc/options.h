// corvane-voc's command line, read into what to do.  Pure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wav_header.h"

namespace voc {

struct Options {
    enum class Command { kInfo, kWav, kPlay, kHelp, kVersion };
    Command command = Command::kHelp;
    std::vector<std::string> files;  // the voice files; for wav, the voice and the WAV file
    std::optional<long> rate_hz;     // wav's output rate; a .SND file's rate
    std::optional<SampleFormat> format;
    long loops = 0;  // 0: not said
    bool strict = false;
};

constexpr long kMinRateHz = 1000;
constexpr long kMaxOutRateHz = 768000;
// A .SND file's rate is a time constant's: 3906 to 1,000,000 Hz.
constexpr long kMinSndRateHz = 3906;
constexpr long kMaxSndRateHz = 1000000;

struct Parsed {
    std::optional<Options> options;
    std::string error;  // what is wrong with the command line
};
Parsed parse_arguments(const std::vector<std::string>& args);

}  // namespace voc
