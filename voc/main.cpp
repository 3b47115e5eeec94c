// corvane-voc: the virtual card on the command line.  It lists a voice
// file's blocks, converts the voice to a WAV file of what the card's
// device would be given, or plays it through the sound server as the
// window program's Play does; files of any size, on the card alone.

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "prepared_voice.h"
#include "pulse_devices.h"
#include "voc_file.h"
#include "voice_player.h"
#include "wav_file.h"

namespace {

constexpr const char* kUsage =
    "Usage: corvane-voc info FILE...\n"
    "       corvane-voc wav FILE OUT.wav [--rate HZ] [--loops N]\n"
    "       corvane-voc play FILE...\n"
    "       corvane-voc --help\n"
    "\n"
    "  info  lists the header and every block of each voice file (offset, type,\n"
    "        length and what it holds), then how long the voice plays.\n"
    "  wav   writes the samples the card plays as a WAV file of 32-bit float\n"
    "        samples in the voice's channels, at HZ (default 48000).  An endless\n"
    "        loop plays once, or N times with --loops N.\n"
    "  play  plays each file through the sound server; Ctrl+C stops at once.\n"
    "\n"
    "A file that cannot be played as it is gets a message naming the block and\n"
    "its offset, and the exit status is 1; a WAV file is then not written.\n";

constexpr int kDefaultRateHz = 48000;
constexpr int kMinOutRateHz = 1000;
constexpr int kMaxOutRateHz = 768000;
constexpr int kInterrupted = 130;

void complain(const std::string& what) {
    std::fprintf(stderr, "corvane-voc: %s\n", what.c_str());
}

int usage_error(const std::string& what) {
    complain(what);
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole decimal number in [low, high], or false.
bool parse_int(const char* text, long low, long high, long& value) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (*end || errno || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Reads the file and says what is wrong with it; null when it cannot play.
std::unique_ptr<voc::VocFile> load(const std::string& path, int rate_hz) {
    auto file = std::make_unique<voc::VocFile>(
        voc::read_voc_file(path, voc::max_sound_seconds_at(rate_hz)));
    for (const std::string& warning : file->warnings) complain(path + ": warning: " + warning);
    if (file->error) {
        complain(path + ": " + *file->error);
        return nullptr;
    }
    return file;
}

// SIGINT and SIGTERM, blocked in every thread and taken where the main
// thread waits: the sound server's thread never sees them.
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Ctrl+C and a polite kill are then taken by the command, which ends
// what it does cleanly: no temporary file left, no sound held.
void block_stop_signals() {
    sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool stop_signal_pending() {
    sigset_t set = stop_signals();
    timespec now{0, 0};
    return sigtimedwait(&set, nullptr, &now) > 0;
}

int info(const std::vector<std::string>& paths) {
    int status = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) std::puts("");
        // Nothing is converted: any length of sound is listed.
        voc::VocFile file = voc::read_voc_file(paths[i], std::numeric_limits<double>::infinity());
        for (const std::string& warning : file.warnings) complain(paths[i] + ": warning: " + warning);
        std::vector<std::string> lines = voc::describe(file);
        // A bad file: what was read before the bad block, without a length.
        if (file.error) lines = file.blocks.empty() ? std::vector<std::string>{}
                                                    : std::vector(lines.begin(), lines.end() - 1);
        for (const std::string& line : lines) std::puts(line.c_str());
        std::fflush(stdout);
        if (file.error) {
            complain(paths[i] + ": " + *file.error);
            status = 1;
        }
    }
    return status;
}

int wav(const std::vector<std::string>& args) {
    std::vector<std::string> names;
    long rate_hz = kDefaultRateHz;
    long loops = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rate" || args[i] == "--loops") {
            if (i + 1 == args.size()) return usage_error(args[i] + " needs a number");
            const bool rate = args[i] == "--rate";
            long value = 0;
            if (!parse_int(args[i + 1].c_str(), rate ? kMinOutRateHz : 1, rate ? kMaxOutRateHz : 65535,
                           value))
                return usage_error(rate ? "--rate takes a whole number of Hz from 1000 to 768000"
                                        : "--loops takes a whole number from 1 to 65535");
            (rate ? rate_hz : loops) = value;
            ++i;
        } else if (args[i].starts_with("--")) {
            return usage_error("unknown option " + args[i]);
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) return usage_error("wav takes one voice file and one WAV file");
    std::unique_ptr<voc::VocFile> file = load(names[0], static_cast<int>(rate_hz));
    if (!file) return 1;

    const card::VoiceChain& chain = file->chain;
    card::PreparedVoice voice;
    try {
        voice = card::prepare_voice(chain, static_cast<int>(rate_hz), chain.channels);
    } catch (const std::exception& e) {
        complain(names[0] + ": " + e.what());
        return 1;
    }
    if (voc::has_endless_loop(chain)) {
        if (!loops)
            complain(names[0] + ": warning: the voice ends in a loop that repeats until stopped; "
                                "it is written once (--loops N writes it N times)");
        // The cursor takes a count as the card's repeat block does: plays
        // after the first.
        for (card::Piece& piece : voice.pieces)
            if (piece.kind == card::Piece::Kind::kRepeatStart && piece.repeats == card::kRepeatForever)
                piece.repeats = static_cast<std::uint16_t>(loops ? loops - 1 : 0);
    }

    voc::WavWriter writer(names[1], static_cast<int>(rate_hz), chain.channels);
    card::VoiceCursor cursor(voice);
    std::vector<float> buffer(4096 * static_cast<std::size_t>(chain.channels));
    while (!writer.failed()) {
        if (stop_signal_pending()) {
            writer.abandon();
            complain(names[1] + ": interrupted; not written");
            return kInterrupted;
        }
        std::size_t frames = cursor.read(buffer.data(), 4096);
        if (frames == 0) break;
        writer.write(std::span(buffer).first(frames * static_cast<std::size_t>(chain.channels)));
    }
    if (writer.failed() || !writer.commit()) {
        complain(names[1] + ": " + writer.error());
        return 1;
    }
    return 0;
}

int play(const std::vector<std::string>& paths) {
    std::unique_ptr<card::AudioOutput> output = card::make_pulse_output();
    std::atomic<bool> lost{false};
    card::VoicePlayer player(output.get(), [&lost] { lost.store(true); });
    int status = 0;
    bool opened = false;
    for (const std::string& path : paths) {
        // Before the device is open (a bad file is told without a server),
        // its rate is taken to be the usual one.
        std::unique_ptr<voc::VocFile> file = load(path, opened ? player.format().rate_hz : kDefaultRateHz);
        if (!file) {
            status = 1;
            continue;
        }
        if (!opened) {
            if (!player.open()) {
                complain("no sound server to play through (or it has no output)");
                return 1;
            }
            opened = true;
        }
        const card::OutputFormat format = player.format();
        std::shared_ptr<const card::PreparedVoice> voice;
        try {
            voice = std::make_shared<const card::PreparedVoice>(
                card::prepare_voice(file->chain, format.rate_hz, format.channels));
        } catch (const std::exception& e) {
            complain(path + ": " + e.what());
            status = 1;
            continue;
        }
        std::printf("%s: %s%s\n", path.c_str(), voc::number(voc::played_seconds(file->chain), 3).c_str(),
                    voc::has_endless_loop(file->chain)
                        ? " s, then its endless loop until stopped (Ctrl+C)"
                        : " s");
        std::fflush(stdout);
        // The status word the card's player keeps, as the driver's image
        // holds it: non-zero while the voice sounds.
        alignas(2) std::uint16_t status_word = 0;
        lost.store(false);
        player.play(voice, &status_word, 1);
        const sigset_t signals = stop_signals();
        while (std::atomic_ref<std::uint16_t>(status_word).load() != 0) {
            timespec tick{0, 10'000'000};
            if (sigtimedwait(&signals, nullptr, &tick) > 0) {
                // Stop: what the stream still holds is dropped unheard.
                player.stop();
                player.close();
                return kInterrupted;
            }
        }
        player.tidy();
        if (lost.load()) {
            complain(path + ": the sound server went away or took no stream");
            player.close();
            return 1;
        }
    }
    player.close();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage_error("no command given");
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "info") {
        if (args.empty()) return usage_error("info takes one or more voice files");
        return info(args);
    }
    if (command == "wav") {
        block_stop_signals();
        return wav(args);
    }
    if (command == "play") {
        if (args.empty()) return usage_error("play takes one or more voice files");
        // Before the sound server's thread starts, which takes the mask.
        block_stop_signals();
        return play(args);
    }
    return usage_error("unknown command " + command);
}
