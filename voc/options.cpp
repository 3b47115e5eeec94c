/*
 * Turns the argument list into either a filled Options or one message saying what is wrong,
 * touching no files. Help and version are settled first, then the command word, then the options
 * and file names in whatever order they come, and last the number of files. The first mistake ends
 * the parse. Limits that depend on the kind of voice file are left to the caller.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace voc {
namespace {

// A whole decimal number in [low, high], or nothing.
std::optional<long> whole_number(const std::string& text, long low, long high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as 48000Hz leaves end short of the terminator, and a number too big for a
    // long sets errno, which is why errno is cleared first.
    if (*end || errno || parsed < low || parsed > high) return std::nullopt;
    return parsed;
}

}  // namespace

Parsed parse_arguments(const std::vector<std::string>& args) {
    Parsed parsed;
    // Clears the options, so a caller can tell failure by their absence alone.
    auto fail = [&](std::string what) {
        parsed.options.reset();
        parsed.error = std::move(what);
        return parsed;
    };
    if (args.empty()) return fail("no command given");
    Options options;
    // Help wins wherever it stands, even after a mistake; --version counts only as the first
    // argument.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            options.command = Options::Command::kHelp;
            parsed.options = options;
            return parsed;
        }
    }
    if (args[0] == "--version") {
        options.command = Options::Command::kVersion;
        parsed.options = options;
        return parsed;
    }
    const std::string& command = args[0];
    if (command == "info")
        options.command = Options::Command::kInfo;
    else if (command == "wav")
        options.command = Options::Command::kWav;
    else if (command == "play")
        options.command = Options::Command::kPlay;
    else
        return fail("unknown command " + command);
    const bool wav = options.command == Options::Command::kWav;
    const bool play = options.command == Options::Command::kPlay;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--rate" || arg == "--loops" || arg == "--format") {
            // --rate goes with all three commands, --loops with wav and play, --format with wav
            // alone.
            if (arg != "--rate" && !(wav || (play && arg == "--loops")))
                return fail(arg + " is not an option of " + command);
            if (i + 1 == args.size()) return fail(arg + (arg == "--format" ? " needs u8, s16 or f32" : " needs a number"));
            // The value is consumed whatever it looks like, so --rate -5 is reported as a bad
            // rate, not an unknown option.
            const std::string& value = args[++i];
            if (arg == "--rate") {
                // The range spans both uses of --rate, from the lowest output rate to the highest
                // .SND rate.
                options.rate_hz = whole_number(value, kMinRateHz, kMaxSndRateHz);
                if (!options.rate_hz)
                    return fail("--rate takes a whole number of Hz from 1000 to 768000 (a .SND file's rate: 3906 to 1000000)");
            } else if (arg == "--loops") {
                const std::optional<long> loops = whole_number(value, 1, 65535);
                if (!loops) return fail("--loops takes a whole number from 1 to 65535");
                options.loops = *loops;
            } else {
                if (value == "u8")
                    options.format = SampleFormat::kU8;
                else if (value == "s16")
                    options.format = SampleFormat::kS16;
                else if (value == "f32")
                    options.format = SampleFormat::kF32;
                else
                    return fail("--format takes u8, s16 or f32");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else {
            options.files.push_back(arg);
        }
    }
    if (wav && options.files.size() != 2) return fail("wav takes one voice file and one WAV file");
    if (!wav && options.files.empty()) return fail(command + " takes one or more voice files");
    parsed.options = options;
    return parsed;
}

}  // namespace voc
