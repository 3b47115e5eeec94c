// corvane-voc, the built program, over the card's block-walk table: its
// info lines and WAV files against the table's references and the card's
// own preparation of the same bytes; a file over 64 KB; every kind of bad
// file (exit 1, a message naming the block and its offset, no output
// file); and its WAV files as sox, ffmpeg and libsndfile read them.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "prepared_voice.h"
#include "voc_blocks.h"
#include "voice_chain.h"
#include "walk_cases.h"

namespace {

using namespace voc;
using card::VoiceChain;
using corvane_test::WalkCase;

// Size of the header that File() puts before the blocks. It is where the card's walk starts and
// what turns a chain offset into a file offset: the first block, at 0 in the chain, is at 26 in
// the file.
constexpr std::size_t kHeader = 26;

// The tool under test: the build's, or another build of it named by
// CORVANE_VOC_UNDER_TEST (to see a test fail on the tool of before).
const char* ToolPath() {
    const char* other = std::getenv("CORVANE_VOC_UNDER_TEST");
    return other && *other ? other : CORVANE_VOC_TOOL;
}

// Binary mode keeps the bytes as they are, since WAV files and raw floats are read this way too. A
// file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file already there, so a loop can write one name again and again. The stream closes
// on return, before the tool is started on the file.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Asks the shell that std::system starts: command -v exits 0 only for a name it can run, and what
// it prints is thrown away.
bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A last line without a newline still counts, a final newline adds no empty line, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Result {
    // Stays -1 for a command that did not end by exiting, so it never equals an exit status the
    // tests expect.
    int status = -1;
    std::string out, err;
};

// A scratch directory per test, removed afterwards.
class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, as mkdtemp puts the real name over the X's in place.
        char pattern[] = "/tmp/corvane-voc-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Gives an absolute path, so the tool finds the file whatever directory the tests run from.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs the tool with these arguments (no quoting needed: the test's
    // own names).
    Result Tool(const std::string& args) {
        Result run;
        std::string command = std::string(ToolPath()) + " " + args + " >'" + Path("stdout") +
                              "' 2>'" + Path("stderr") + "'";
        int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(Path("stdout"));
        run.err = ReadText(Path("stderr"));
        unlink(Path("stdout").c_str());
        unlink(Path("stderr").c_str());
        return run;
    }

    // The names in the scratch directory, hidden ones too.
    std::set<std::string> Names() const {
        // A sorted set, so the order in which the directory gives its entries does not matter. The
        // strings are copies, as a later readdir may overwrite the entry. A directory that cannot
        // be opened gives an empty set.
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* entry = readdir(d))
                if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                    names.insert(entry->d_name);
            closedir(d);
        }
        return names;
    }

    std::string dir_;
};

// The reference pieces of the table, parsed: what plays, at which rate.
struct RefPiece {
    // Sounds and silences carry a rate and frames, a start carries passes, and an end carries
    // nothing.
    enum Kind { kSound, kSilence, kStart, kEnd } kind;
    // In Hz. Being a double, it makes frames / rate a division with fractions: 15000 / 22050 is
    // 0.68 s, not 0.
    double rate = 0;
    int channels = 1;
    std::uint32_t frames = 0;
    long passes = 1;  // of a loop; 0 for endless
};

// Reads the reference text item by item. "sound 8000/1 40000" becomes a mono sound of 40000 frames
// at 8000 Hz, "repeat 2 {" a start with 3 passes, and "}" an end. PiecesText() writes the same
// words, so its text can be read here too.
std::vector<RefPiece> ParsePieces(const std::string& text) {
    std::vector<RefPiece> pieces;
    std::istringstream in(text);
    // Commas alone part the items, so the brace of "repeat 2 {" stays in the repeat's item, where
    // it is not read. A closing brace needs an item of its own.
    for (std::string item; std::getline(in, item, ',');) {
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        std::istringstream words(item);
        std::string kind;
        words >> kind;
        RefPiece piece{};
        if (kind == "sound") {
            piece.kind = RefPiece::kSound;
            char slash;
            // The number stops at the slash, which the char then takes, leaving the channel count
            // next.
            words >> piece.rate >> slash >> piece.channels >> piece.frames;
        } else if (kind == "silence") {
            piece.kind = RefPiece::kSilence;
            words >> piece.rate >> piece.frames;
        } else if (kind == "repeat") {
            piece.kind = RefPiece::kStart;
            std::string count;
            words >> count;
            // The table counts repeats after the first playing, so "repeat 2" is 3 passes. 0 is
            // free to mean endless, since "repeat 0" already gives 1.
            piece.passes = count == "forever" ? 0 : std::stol(count) + 1;
        } else if (kind == "}") {
            piece.kind = RefPiece::kEnd;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// What the reference plays: seconds, device frames at `rate` (each
// piece's frames rounded as the card rounds them) and the sound's frames
// at their own rates; an endless loop once.
struct Expected {
    double seconds = 0;
    std::uint64_t device_frames = 0;
    std::uint64_t sound_frames = 0;
    int channels = 1;
    bool endless = false;
};

Expected Expect(const std::string& reference, double rate, long endless_passes = 1) {
    Expected e;
    double body_seconds = 0;
    std::uint64_t body_frames = 0;
    long passes = 1;
    bool in_loop = false;
    for (const RefPiece& p : ParsePieces(reference)) {
        switch (p.kind) {
            case RefPiece::kSound:
            case RefPiece::kSilence: {
                if (p.kind == RefPiece::kSound) {
                    e.sound_frames += p.frames;
                    e.channels = std::max(e.channels, p.channels);
                }
                std::uint64_t device = static_cast<std::uint64_t>(std::llround(p.frames * rate / p.rate));
                (in_loop ? body_seconds : e.seconds) += p.frames / p.rate;
                (in_loop ? body_frames : e.device_frames) += device;
                break;
            }
            case RefPiece::kStart:
                in_loop = true;
                body_seconds = 0, body_frames = 0;
                passes = p.passes ? p.passes : endless_passes;
                e.endless = e.endless || p.passes == 0;
                break;
            case RefPiece::kEnd:
                e.seconds += body_seconds * static_cast<double>(passes);
                e.device_frames += body_frames * static_cast<std::uint64_t>(passes);
                in_loop = false;
                break;
        }
    }
    return e;
}

// The blocks of a chain as its headers lay them out, read here without
// the card: the offsets of each block up to the terminator, the span's
// end, or a header cut off.
std::vector<std::size_t> BlockOffsets(const Bytes& chain, std::size_t base) {
    std::vector<std::size_t> offsets;
    std::size_t at = 0;
    // The size is tested before the type byte is read. A type of 0 ends the walk before a length
    // is looked for, as a terminator is a single byte without one.
    while (at < chain.size() && chain[at] != 0 && at + 4 <= chain.size()) {
        offsets.push_back(base + at);
        // The length is little-endian and leaves out the 4 header bytes. A voice block with 40000
        // samples says 40002, bytes 0x42 0x9C 0x00, so the next block starts 40006 bytes on.
        at += 4 + (chain[at + 1] | chain[at + 2] << 8 | std::size_t{chain[at + 3]} << 16);
    }
    return offsets;
}

struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0, fact_frames = 0, data_bytes = 0;
    std::vector<float> samples;  // of a float file
    std::string data;            // the data chunk's bytes
    std::string error;
};

// Reads a WAV file chunk by chunk.
Wav ReadWav(const std::string& path) {
    Wav wav;
    std::string bytes = ReadText(path);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                          static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
    };
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(u32(at) & 0xFFFF); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) {
        wav.error = "not a RIFF WAVE file";
        return wav;
    }
    if (u32(4) != bytes.size() - 8) wav.error = "the RIFF size is not the file's";
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string tag = bytes.substr(at, 4);
        std::uint32_t size = u32(at + 4);
        std::size_t body = at + 8;
        if (body + size > bytes.size()) {
            wav.error = "chunk " + tag + " runs past the end";
            return wav;
        }
        if (tag == "fmt ") {
            wav.format = u16(body), wav.channels = u16(body + 2), wav.rate = u32(body + 4);
            wav.bits = u16(body + 14);
        } else if (tag == "fact") {
            wav.fact_frames = u32(body);
        } else if (tag == "data") {
            wav.data_bytes = size;
            wav.data = bytes.substr(body, size);
            if (wav.format == 3) {
                wav.samples.resize(size / 4);
                if (size >= 4) std::memcpy(wav.samples.data(), bytes.data() + body, size / 4 * 4);
            }
        }
        at = body + size + (size & 1);
    }
    return wav;
}

// The first `frames` frames the card's device is given for the file's
// voice: the card's own walk and preparation, read by its own cursor.
std::vector<float> CardFrames(const Bytes& file, int rate, std::size_t frames) {
    // With room for all of the file's sound and rates, as the tool takes them.
    VoiceChain chain = card::read_voice_chain(card::SpanSource(std::as_bytes(std::span(file))), kHeader,
                                              card::kStreamingLimits);
    card::PreparedVoice voice = card::prepare_voice(chain, rate, chain.channels);
    card::VoiceCursor cursor(voice);
    std::vector<float> out(frames * static_cast<std::size_t>(chain.channels));
    std::size_t got = cursor.read(out.data(), frames);
    out.resize(got * static_cast<std::size_t>(chain.channels));
    return out;
}

// The seconds of the "played: S s" line, -1 without one.
double PlayedSeconds(const std::string& out) {
    for (const std::string& text : Lines(out)) {
        double seconds = 0;
        char unit[2] = {};
        if (std::sscanf(text.c_str(), "played: %lf %1s", &seconds, unit) == 2 && unit[0] == 's') return seconds;
    }
    return -1;
}

// A block line of info's output, "  offset N: type T ...": its offset and type.
struct BlockLine {
    std::size_t offset = 0;
    int type = 0;
};
std::optional<BlockLine> ParseBlockLine(const std::string& text) {
    unsigned long long offset = 0;
    int type = 0, end = 0;
    if (text.rfind("  offset ", 0) != 0 || std::sscanf(text.c_str(), "  offset %llu: type %d%n", &offset, &type, &end) != 2)
        return std::nullopt;
    return BlockLine{static_cast<std::size_t>(offset), type};
}

// The "offset N: type T" block lines of info's output.
std::vector<std::size_t> ListedOffsets(const std::string& out, bool with_terminator) {
    std::vector<std::size_t> offsets;
    for (const std::string& text : Lines(out)) {
        std::optional<BlockLine> line = ParseBlockLine(text);
        if (!line || (line->type == 0 && !with_terminator)) continue;
        offsets.push_back(line->offset);
    }
    return offsets;
}

// The sound a sound block's line counts (", N samples, ", ", N stereo
// frames, "), on the lines of types 1, 2 and 9.
std::uint64_t ListedSoundFrames(const std::string& out) {
    std::uint64_t frames = 0;
    for (const std::string& text : Lines(out)) {
        std::optional<BlockLine> line = ParseBlockLine(text);
        if (!line || (line->type != 1 && line->type != 2 && line->type != 9)) continue;
        for (const char* unit : {" samples, ", " stereo frames, "}) {
            const std::size_t at = text.find(unit);
            if (at == std::string::npos) continue;
            const std::size_t digits = text.find_last_not_of("0123456789", at - 1);
            if (digits == std::string::npos || digits + 1 == at || text.compare(digits - 1, 2, ", ") != 0) continue;
            frames += std::stoull(text.substr(digits + 1, at - digits - 1));
            break;
        }
    }
    return frames;
}

// Pieces in the table's words, for a chain walked here.
std::string PiecesText(const VoiceChain& chain) {
    std::ostringstream out;
    // The default of 6 digits would shorten a rate of 11111.111 to 11111.1, and the lengths worked
    // out from the text would drift.
    out << std::setprecision(8);
    for (const card::Piece& piece : chain.pieces) {
        // Nothing is written before the first piece, so it gets no comma.
        if (out.tellp() > 0) out << ", ";
        switch (piece.kind) {
            case card::Piece::Kind::kSound:
                // int() prints the channel count as a number even where its type is a character
                // type.
                out << "sound " << piece.rate_hz << "/" << int(piece.channels) << " " << piece.frames;
                break;
            case card::Piece::Kind::kSilence:
                out << "silence " << piece.rate_hz << " " << piece.frames;
                break;
            case card::Piece::Kind::kRepeatStart:
                // Writes the repeats as they are; ParsePieces() adds the first playing.
                out << (piece.repeats == card::kRepeatForever ? std::string("repeat forever {")
                                                              : "repeat " + std::to_string(piece.repeats) + " {");
                break;
            case card::Piece::Kind::kRepeatEnd:
                out << "}";
                break;
        }
    }
    return out.str();
}

// What the tool makes of a case: the table's reference, except where the
// chain holds more sound than the card does (kMaxSoundSeconds), which the
// tool takes whole: then the card's walk with room for it.
struct ToolCase {
    std::string pieces;
    VoiceChain::End end;
    // Set when the pieces come from the unlimited walk and not from the table. The info test then
    // also wants a length above the card's limit.
    bool beyond_card = false;
};

ToolCase ForTool(const WalkCase& c) {
    const Bytes file = File(c.chain);
    const auto bytes = std::as_bytes(std::span(file));
    VoiceChain card_walk = card::read_voice_chain(bytes, kHeader);
    VoiceChain whole = card::read_voice_chain(card::SpanSource(bytes), kHeader, card::kStreamingLimits);
    if (card_walk.sounds_as(whole) && card_walk.end == whole.end) return {c.pieces, c.end};
    return {PiecesText(whole), whole.end, true};
}

// Each case of the table gets its own fixture object and so its own scratch directory, which lets
// all cases use the same file names.
class ToolTable : public ToolTest, public ::testing::WithParamInterface<WalkCase> {};

// The block the card's walk stopped at, as the tool names it: its file
// offset and type.
std::string StoppedAt(const Bytes& file) {
    VoiceChain walked = card::read_voice_chain(card::SpanSource(std::as_bytes(std::span(file))), kHeader,
                                               card::kStreamingLimits);
    return "offset " + std::to_string(walked.end_offset) + " (type " + std::to_string(file[walked.end_offset]) + ",";
}

TEST_P(ToolTable, InfoListsEveryBlockAndThePlayedLength) {
    const WalkCase& c = GetParam();
    const ToolCase t = ForTool(c);
    const Bytes file = File(c.chain);
    WriteBytes(Path("case.voc"), file);
    Result run = Tool("info " + Path("case.voc"));
    if (t.beyond_card) {
        // Longer than the card holds: the tool lists it all.
        EXPECT_GT(PlayedSeconds(run.out), Expect(c.pieces, 48000).seconds + 1) << run.out;
        EXPECT_GT(PlayedSeconds(run.out), card::kMaxSoundSeconds) << run.out;
    }
    if (t.end == VoiceChain::End::kMalformed) {
        // The block the card's walk stopped at, named by its file offset,
        // and what is wrong with it.
        VoiceChain walked = card::read_voice_chain(card::SpanSource(std::as_bytes(std::span(file))), kHeader,
                                                   card::kStreamingLimits);
        const std::string where = StoppedAt(file);
        EXPECT_NE(run.err.find(where), std::string::npos) << run.err << "\nwants: " << where;
        EXPECT_NE(run.err.find(walked.end_reason), std::string::npos) << run.err;
        if (t.pieces.empty()) {
            // Nothing before it to play: a bad file.
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out.find("played:"), std::string::npos) << run.out;
            return;
        }
        // Sound before it: the card plays that much, and so does the tool.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
        EXPECT_NEAR(PlayedSeconds(run.out), Expect(t.pieces, 48000).seconds, 1e-6) << run.out;
        EXPECT_EQ(Tool("info --strict " + Path("case.voc")).status, 1) << "--strict refuses it";
        return;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ListedOffsets(run.out, false), BlockOffsets(c.chain, kHeader)) << run.out;
    const Expected e = Expect(t.pieces, 48000);
    EXPECT_NEAR(PlayedSeconds(run.out), e.seconds, 1e-6) << run.out;
    EXPECT_EQ(ListedSoundFrames(run.out), e.sound_frames) << run.out;
    if (t.end == VoiceChain::End::kTerminator) {
        EXPECT_EQ(ListedOffsets(run.out, true).back(), kHeader + c.chain.size() - 1) << run.out;
    } else {
        EXPECT_NE(run.err.find("no terminator"), std::string::npos) << run.err;
    }
    if (e.endless) {
        EXPECT_NE(run.out.find("endless"), std::string::npos) << run.out;
    }
}

TEST_P(ToolTable, WavHoldsWhatTheCardsDeviceIsGiven) {
    const WalkCase& c = GetParam();
    const ToolCase t = ForTool(c);
    const Bytes file = File(c.chain);
    WriteBytes(Path("case.voc"), file);
    // Minutes of sound are written at a lower rate, to keep the files small.
    const int rate = Expect(t.pieces, 48000).seconds > 60 ? 8000 : 48000;
    Result run = Tool("wav " + Path("case.voc") + " " + Path("out.wav") + " --format f32 --rate " +
                      std::to_string(rate));
    if (t.end == VoiceChain::End::kMalformed && t.pieces.empty()) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(StoppedAt(file)), std::string::npos) << run.err;
        EXPECT_EQ(Names(), std::set<std::string>{"case.voc"}) << "a bad file leaves no output";
        return;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const Expected e = Expect(t.pieces, rate);
    Wav wav = ReadWav(Path("out.wav"));
    ASSERT_EQ(wav.error, "");
    EXPECT_EQ(wav.format, 3);
    EXPECT_EQ(wav.bits, 32);
    EXPECT_EQ(wav.rate, static_cast<std::uint32_t>(rate));
    EXPECT_EQ(wav.channels, e.channels);
    EXPECT_EQ(wav.fact_frames, e.device_frames);
    EXPECT_EQ(wav.samples.size(), e.device_frames * static_cast<std::size_t>(e.channels));
    EXPECT_EQ(wav.samples, CardFrames(file, rate, e.device_frames));
    if (e.endless) {
        EXPECT_NE(run.err.find("--loops"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"case.voc", "out.wav"}));
    if (t.end == VoiceChain::End::kMalformed) {
        // The card plays it up to the bad block, said; --strict writes nothing.
        EXPECT_NE(run.err.find(StoppedAt(file)), std::string::npos) << run.err;
        unlink(Path("out.wav").c_str());
        Result strict = Tool("wav --strict " + Path("case.voc") + " " + Path("out.wav"));
        EXPECT_EQ(strict.status, 1) << strict.err;
        EXPECT_EQ(Names(), std::set<std::string>{"case.voc"}) << "--strict leaves no output";
    }
}

// What the default WAV holds: the voice's own rate (its highest) and
// sample width, its sound as it is.
TEST_P(ToolTable, WavByDefaultKeepsTheVoicesOwnRateAndSamples) {
    const WalkCase& c = GetParam();
    const ToolCase t = ForTool(c);
    if (t.pieces.empty()) GTEST_SKIP() << "nothing to play";
    const Bytes file = File(c.chain);
    WriteBytes(Path("case.voc"), file);
    const VoiceChain whole =
        card::read_voice_chain(card::SpanSource(std::as_bytes(std::span(file))), kHeader, card::kStreamingLimits);
    const double rate = whole.max_rate_hz;
    const Expected e = Expect(t.pieces, rate);
    if (e.device_frames > 50'000'000) GTEST_SKIP() << "too long at its own rate for a test";
    Result run = Tool("wav " + Path("case.voc") + " " + Path("out.wav"));
    ASSERT_EQ(run.status, 0) << run.err;
    Wav wav = ReadWav(Path("out.wav"));
    ASSERT_EQ(wav.error, "");
    EXPECT_EQ(wav.format, 1) << "PCM";
    EXPECT_EQ(wav.bits, whole.sixteen_bit ? 16 : 8);
    EXPECT_EQ(wav.rate, static_cast<std::uint32_t>(std::llround(rate)));
    EXPECT_EQ(wav.channels, e.channels);
    const std::size_t width = whole.sixteen_bit ? 2 : 1;
    ASSERT_EQ(wav.data.size(), e.device_frames * static_cast<std::size_t>(e.channels) * width);
    // The card's devices run at whole rates an int holds.
    if (rate != std::floor(rate) || rate > std::numeric_limits<int>::max()) return;
    // The card's frames at that rate, in the file's samples: exact where
    // the sound plays at it.
    const std::vector<float> card = CardFrames(file, static_cast<int>(rate), e.device_frames);
    ASSERT_EQ(card.size(), wav.data.size() / width);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < card.size(); ++i) {
        const long want = width == 1 ? std::clamp(std::lrint(card[i] * 128.0f) + 128, 0L, 255L)
                                     : std::clamp(std::lrint(card[i] * 32768.0f), -32768L, 32767L);
        const long got = width == 1 ? static_cast<unsigned char>(wav.data[i])
                                    : static_cast<std::int16_t>(static_cast<unsigned char>(wav.data[2 * i]) |
                                                                static_cast<unsigned char>(wav.data[2 * i + 1]) << 8);
        if (got != want) ++differ;
    }
    EXPECT_EQ(differ, 0u) << "samples out of " << card.size();
}

// The two ends come from separate calls, so WalkCases() must give the same container each time.
INSTANTIATE_TEST_SUITE_P(Blocks, ToolTable, ::testing::ValuesIn(corvane_test::WalkCases().begin(),
                                                                corvane_test::WalkCases().end()));

TEST_F(ToolTest, AnEndlessLoopPlaysAsManyTimesAsLoopsSays) {
    const WalkCase* endless = nullptr;
    for (const WalkCase& c : corvane_test::WalkCases())
        if (Expect(c.pieces, 48000).endless) endless = &c;
    ASSERT_NE(endless, nullptr) << "the table has an endless loop";
    const Bytes file = File(endless->chain);
    WriteBytes(Path("loop.voc"), file);
    Result run = Tool("wav " + Path("loop.voc") + " " + Path("out.wav") + " --loops 3 --rate 44100 --format f32");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "--loops says how often: no warning";
    const Expected once = Expect(endless->pieces, 44100, 1);
    const Expected thrice = Expect(endless->pieces, 44100, 3);
    ASSERT_GT(thrice.device_frames, once.device_frames);
    Wav wav = ReadWav(Path("out.wav"));
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.fact_frames, thrice.device_frames);
    // The loop at its end goes round: the card's endless cursor gives the
    // same frames up to there.
    EXPECT_EQ(wav.samples, CardFrames(file, 44100, thrice.device_frames));
}

// Over 64 KB: three rates, mono and stereo, a silence and a loop.
Bytes LargeChain() {
    Bytes stereo16;
    // 30000 words are 15000 stereo frames. The values wrap at 16 bits: 1772 * 37 = 65564 is stored
    // as 28.
    for (int i = 0; i < 30000; ++i) stereo16 = stereo16 + Word(static_cast<std::uint16_t>(i * 37));
    // Rate byte 131 plays at 1000000 / (256 - 131) = 8000 Hz and 156 at 10000 Hz. A silence stores
    // its length less one, so 4999 is 5000 frames, and a repeat count of 2 plays the loop three
    // times.
    return Voice(131, 0, Ramp(40000, 7)) + Silence(4999, 156) + RepeatStart(2) +
           Voice(156, 0, Ramp(25000, 3)) + RepeatEnd() + Type9(22050, 16, 2, 4, stereo16) +
           Text("over sixty-four kilobytes") + Terminator();
}

TEST_F(ToolTest, AFileOverSixtyFourKilobytesIsTakenWhole) {
    const Bytes file = File(LargeChain());
    ASSERT_GT(file.size(), 120000u);
    WriteBytes(Path("large.voc"), file);
    const std::string reference = "sound 8000/1 40000, silence 10000 5000, repeat 2 {, sound 10000/1 25000, }, "
                                  "sound 22050/2 15000";
    const Expected e = Expect(reference, 48000);

    Result info = Tool("info " + Path("large.voc"));
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(ListedOffsets(info.out, false), BlockOffsets(LargeChain(), kHeader));
    EXPECT_NEAR(PlayedSeconds(info.out), e.seconds, 1e-6) << info.out;
    EXPECT_NEAR(e.seconds, 5 + 0.5 + 7.5 + 15000 / 22050.0, 1e-9);
    EXPECT_NE(info.out.find("\"over sixty-four kilobytes\""), std::string::npos) << info.out;

    Result wav = Tool("wav " + Path("large.voc") + " " + Path("large.wav") + " --rate 48000 --format f32");
    ASSERT_EQ(wav.status, 0) << wav.err;
    Wav out = ReadWav(Path("large.wav"));
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.fact_frames, e.device_frames);
    EXPECT_EQ(out.samples, CardFrames(file, 48000, e.device_frames));
}

// Bad files the table does not hold: the file's own faults.
struct BadFile {
    const char* name;
    Bytes bytes;
    const char* message;  // what stderr must hold
};

// Overwrites the little-endian word at bytes 24 and 25, where File() puts 0x1129. The file comes
// in by value, so the caller's good one stays whole for the next case.
Bytes WithCheckWord(Bytes file, std::uint16_t word) {
    file[24] = static_cast<std::uint8_t>(word), file[25] = static_cast<std::uint8_t>(word >> 8);
    return file;
}

// The sizes given are below the file's own; a larger one would append zeros instead of cutting.
Bytes Truncated(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

// Bytes 20 and 21 say where the first block starts, 26 in what File() builds.
Bytes WithDataOffset(Bytes file, std::uint16_t offset) {
    file[20] = static_cast<std::uint8_t>(offset), file[21] = static_cast<std::uint8_t>(offset >> 8);
    return file;
}

TEST_F(ToolTest, EveryBadFileIsRefusedWithItsFaultAndLeavesNoOutput) {
    const Bytes good = File(Voice(131, 0, Ramp(100)) + Silence(9, 131) + Voice(131, 0, Ramp(50)) + Terminator());
    const BadFile cases[] = {
        {"a header whose check word is wrong", WithCheckWord(good, 0x1128),
         "bad header at offset 0: check word 0x1128, where version 0x010A needs 0x1129"},
        {"a file shorter than its header", Truncated(good, 20), "shorter than the 26-byte header"},
        {"a first block past the file's end", WithDataOffset(good, 4000),
         "bad header at offset 0: its first block at offset 4000 lies past the file's end"},
        {"a bad block before any sound", File(Block(12, Ramp(3)) + Voice(131, 0, Ramp(70000)) + Terminator()),
         "bad block at offset 26 (type 12, unknown): unknown block type 12"},
        {"a block cut inside its fields before any sound", Truncated(File(Type9(8000, 8, 1, 0, Ramp(9))), 26 + 4 + 5),
         "the block at offset 26 (type 9, new format) is cut off: the file ends inside its 12 bytes of fields (5 are "
         "there)"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("bad.voc"), c.bytes);
        Result info = Tool("info " + Path("bad.voc"));
        EXPECT_EQ(info.status, 1);
        EXPECT_NE(info.err.find(c.message), std::string::npos) << info.err;
        EXPECT_NE(info.err.find(Path("bad.voc")), std::string::npos) << "names the file: " << info.err;

        Result wav = Tool("wav " + Path("bad.voc") + " " + Path("out.wav"));
        EXPECT_EQ(wav.status, 1);
        EXPECT_NE(wav.err.find(c.message), std::string::npos) << wav.err;
        EXPECT_EQ(Names(), std::set<std::string>{"bad.voc"});

        // A file already there under the output's name is left as it was.
        WriteBytes(Path("keep.wav"), Bytes{1, 2, 3});
        EXPECT_EQ(Tool("wav " + Path("bad.voc") + " " + Path("keep.wav")).status, 1);
        EXPECT_EQ(ReadText(Path("keep.wav")), "\x01\x02\x03");
        EXPECT_EQ(Names(), (std::set<std::string>{"bad.voc", "keep.wav"}));
        unlink(Path("keep.wav").c_str());

        Result play = Tool("play " + Path("bad.voc"));
        EXPECT_EQ(play.status, 1);
        EXPECT_NE(play.err.find(c.message), std::string::npos) << play.err;
    }
}

// Files whose sound is followed by a bad or cut-off block: the card plays
// them up to that block, and so does the tool, saying where and why.
TEST_F(ToolTest, SoundBeforeABadBlockIsTakenAsTheCardPlaysItWithAWarning) {
    const Bytes good = File(Voice(131, 0, Ramp(100)) + Silence(9, 131) + Voice(131, 0, Ramp(50)) + Terminator());
    // Offsets: the first block at 26 (106 bytes), silence at 132 (7), the
    // second voice block at 139.
    Bytes stereo16;
    for (int i = 0; i < 64; ++i) stereo16 = stereo16 + Word(static_cast<std::uint16_t>(i * 997));
    // A type 9 block whose length says 8 bytes too few: its last 8 bytes
    // are taken for the next block's header.
    Bytes short_type9 = Type9(22050, 16, 2, 4, stereo16) + Terminator();
    short_type9[1] = static_cast<std::uint8_t>(short_type9[1] - 8);
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
        std::uint64_t frames;  // at 8000 Hz (22050 for the type 9 block)
    } cases[] = {
        {"a block cut off by the file's end", Truncated(good, 139 + 20),
         "the block at offset 139 (type 1, voice) is cut off: it says 52 bytes of data, the file holds 16",
         100 + 10 + 14},
        {"a header cut off by the file's end", Truncated(good, 139 + 2),
         "the block at offset 139 (type 1, voice) is cut off: the file ends inside its 4-byte header", 110},
        {"fields cut off by the file's end", Truncated(good, 139 + 5),
         "the block at offset 139 (type 1, voice) is cut off: the file ends inside its 2 bytes of fields (1 is "
         "there)",
         110},
        {"a voice over 64 KB with a bad block far in", File(Voice(131, 0, Ramp(70000)) + Block(12, Ramp(3)) + Terminator()),
         "bad block at offset 70032 (type 12, unknown): unknown block type 12", 70000},
        {"a type 9 block at 0 Hz after sound", File(Voice(131, 0, Ramp(30)) + Type9(0, 8, 1, 0, Ramp(8))),
         "bad block at offset 62 (type 9, new format): type 9 block at 0 Hz", 30},
        {"a type 9 block whose length is 8 bytes short",
         File(short_type9), "bad block at offset 162 (type ", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("part.voc"), c.bytes);
        Result info = Tool("info " + Path("part.voc"));
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.err.find(Path("part.voc") + ": warning: " + c.message), std::string::npos) << info.err;
        EXPECT_NE(info.out.find("played:"), std::string::npos) << info.out;

        Result wav = Tool("wav " + Path("part.voc") + " " + Path("out.wav"));
        EXPECT_EQ(wav.status, 0) << wav.err;
        EXPECT_NE(wav.err.find(c.message), std::string::npos) << wav.err;
        const Wav out = ReadWav(Path("out.wav"));
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.data.size() / std::max(out.bits / 8u, 1u) / std::max<std::uint16_t>(out.channels, 1), c.frames);
        unlink(Path("out.wav").c_str());

        for (const char* command : {"wav --strict ", "info --strict ", "play --strict "}) {
            Result strict = Tool(command + Path("part.voc") + (command[0] == 'w' ? " " + Path("out.wav") : ""));
            EXPECT_EQ(strict.status, 1) << command;
            EXPECT_NE(strict.err.find(c.message), std::string::npos) << command << strict.err;
        }
        EXPECT_EQ(Names(), std::set<std::string>{"part.voc"}) << "--strict leaves no output";
    }
}

TEST_F(ToolTest, AMissingFileAndAnUnwritableOutputAreSaidAndLeaveNothing) {
    Result missing = Tool("info " + Path("none.voc"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open it"), std::string::npos) << missing.err;

    WriteBytes(Path("ok.voc"), File(Voice(131, 0, Ramp(100)) + Terminator()));
    // The input is good, so the failure can only come from the output's directory, which does not
    // exist and must not be created.
    Result nowhere = Tool("wav " + Path("ok.voc") + " " + Path("no/such/dir/out.wav"));
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("cannot write in"), std::string::npos) << nowhere.err;
    EXPECT_EQ(Names(), std::set<std::string>{"ok.voc"});
}

TEST_F(ToolTest, HelpAndUsage) {
    Result help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"info FILE", "wav FILE OUT.wav [--rate HZ] [--format u8|s16|f32] [--loops N] [--strict]",
                                "play FILE", "--version", "RF64", "SIGHUP", ".SND", "- for standard input"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
    Result version = Tool("--version");
    EXPECT_EQ(version.status, 0);
    unsigned major = 0, minor = 0;
    char end = 0;
    EXPECT_TRUE(std::sscanf(version.out.c_str(), "corvane-voc %u.%u%c", &major, &minor, &end) == 3 &&
                (end == '\n' || end == '.') && version.out.back() == '\n')
        << version.out;
    for (const char* args : {"", "frobnicate x.voc", "wav only-one.voc", "wav a.voc b.wav --rate 12",
                             "wav a.voc b.wav --loops 0", "wav a.voc b.wav --rate", "info", "wav a.voc b.wav --format s8",
                             "info a.voc --format u8", "wav a.voc b.wav --bogus"}) {
        Result bad = Tool(args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_NE(bad.err.find("Usage:"), std::string::npos) << args;
    }
}

// The WAV written for a voice of two rates, stereo and mono, with a loop,
// at 44.1 kHz,
// decoded by another program to raw 32-bit floats.
class ThirdPartyReaders : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        chain_ = Extended(49536, 0, true) + Voice(131, 0, Ramp(2000)) + Voice(156, 0, Ramp(900)) +
                 RepeatStart(1) + Silence(99, 156) + Voice(156, 0, Ramp(300, 9)) + RepeatEnd() + Terminator();
        WriteBytes(Path("in.voc"), File(chain_));
        Result run = Tool("wav " + Path("in.voc") + " " + Path("out.wav") + " --rate 44100 --format f32");
        ASSERT_EQ(run.status, 0) << run.err;
        wav_ = ReadWav(Path("out.wav"));
        ASSERT_EQ(wav_.error, "");
        ASSERT_EQ(wav_.channels, 2);
        ASSERT_GT(wav_.samples.size(), 4000u);
    }
    // The floats a command wrote to `raw`.
    std::vector<float> Raw(const std::string& command) {
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string bytes = ReadText(Path("out.raw"));
        std::vector<float> samples(bytes.size() / 4);
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
        return samples;
    }
    std::string Output(const std::string& command) {
        std::system((command + " >'" + Path("said") + "' 2>&1").c_str());
        return ReadText(Path("said"));
    }
    Bytes chain_;
    Wav wav_;
};

void ExpectSameSamples(const std::vector<float>& got, const std::vector<float>& want, float tolerance) {
    // Stops here on different lengths, as the loop indexes both by one count.
    ASSERT_EQ(got.size(), want.size());
    // Counts the differences and reports once, instead of one failure for each sample.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - want[i]) > tolerance) ++differ;
    EXPECT_EQ(differ, 0u) << "samples out of " << got.size();
}

TEST_F(ThirdPartyReaders, SoxReadsTheSameSamplesAndRate) {
    // A missing program skips the test and does not fail it, so the suite runs on machines without
    // it.
    if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed (scripts/setup.sh test installs it)";
    EXPECT_EQ(Output("soxi -r '" + Path("out.wav") + "'"), "44100\n");
    EXPECT_EQ(Output("soxi -c '" + Path("out.wav") + "'"), "2\n");
    EXPECT_EQ(Output("soxi -e '" + Path("out.wav") + "'"), "Floating Point PCM\n");
    // sox holds samples as 32-bit integers: exact to 2^-31 of full scale.
    ExpectSameSamples(Raw("sox -V1 '" + Path("out.wav") + "' -t raw -e floating-point -b 32 '" + Path("out.raw") + "'"),
                      wav_.samples, 1e-7f);
}

TEST_F(ThirdPartyReaders, FfmpegReadsTheSameSamplesAndRate) {
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh test installs it)";
    EXPECT_EQ(Output("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" +
                     Path("out.wav") + "'"),
              "pcm_f32le,44100,2\n");
    // The samples stay 32-bit floats from file to file, so no difference is allowed.
    ExpectSameSamples(Raw("ffmpeg -v error -i '" + Path("out.wav") + "' -f f32le -c:a pcm_f32le '" +
                          Path("out.raw") + "'"),
                      wav_.samples, 0.0f);
}

TEST_F(ThirdPartyReaders, LibsndfileReadsTheSameSamplesAndRate) {
    if (!HaveTool("sndfile-info"))
        GTEST_SKIP() << "sndfile-programs is not installed (scripts/setup.sh test installs it)";
    std::string said = Output("sndfile-info '" + Path("out.wav") + "'");
    EXPECT_NE(said.find("Sample Rate : 44100\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Channels    : 2\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Frames      : " + std::to_string(wav_.fact_frames) + "\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    ExpectSameSamples(Raw("sndfile-convert -float32 -endian=little '" + Path("out.wav") + "' '" + Path("out.raw") + "'"),
                      wav_.samples, 0.0f);
}

// --- corvane-voc as a Unix program: where it reads and writes, signals.

// A voice of `bytes` bytes of 8-bit sound at 8000 Hz: a voice block and
// continuations of 16 MB, written sparse (its sound is holes), with what
// its first 64 KB hold as real bytes.
void WriteLargeVoice(const std::string& path, std::uint64_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    Bytes header = File({});
    std::uint64_t at = header.size();
    ASSERT_EQ(pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    std::uint64_t left = bytes;
    bool first = true;
    while (left > 0) {
        const std::uint64_t n = std::min<std::uint64_t>(left, first ? 0xFFFFFF - 2 : 0xFFFFFF);
        const std::uint64_t length = n + (first ? 2 : 0);
        Bytes block = {static_cast<std::uint8_t>(first ? 1 : 2), static_cast<std::uint8_t>(length),
                       static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length >> 16)};
        if (first) block = block + Bytes{131, 0} + Ramp(65536, 5);
        ASSERT_EQ(pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)), static_cast<ssize_t>(block.size()));
        at += 4 + length;
        left -= n;
        first = false;
    }
    const std::uint8_t terminator = 0;
    ASSERT_EQ(pwrite(fd, &terminator, 1, static_cast<off_t>(at)), 1);
    ::close(fd);
}

using Clock = std::chrono::steady_clock;

// The tool started with these arguments, its output and errors into files.
pid_t Start(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            const std::string& in = "/dev/null") {
    pid_t pid = fork();
    if (pid == 0) {
        const int i = ::open(in.c_str(), O_RDONLY), o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                  e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(i, 0), dup2(o, 1), dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(ToolPath())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ToolPath(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the process, up to `limit`; its exit status, or -1 when it
// was still running (then it is killed) or died of a signal.
int Finish(pid_t pid, std::chrono::milliseconds limit, std::chrono::milliseconds* took = nullptr) {
    const auto start = Clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() - start > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    if (took) *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names in the scratch directory other than the tool's own stdout and
// stderr files.
std::set<std::string> Left(const std::set<std::string>& names) {
    std::set<std::string> left = names;
    left.erase("out.txt");
    left.erase("err.txt");
    return left;
}

TEST_F(ToolTest, AFifoAsOutputIsWrittenIntoAndHoldsTheWav) {
    WriteBytes(Path("in.voc"), File(Voice(131, 0, Ramp(5000)) + Silence(99, 131) + Voice(156, 0, Ramp(3000)) + Terminator()));
    ASSERT_EQ(Tool("wav " + Path("in.voc") + " " + Path("file.wav")).status, 0);
    ASSERT_EQ(mkfifo(Path("out.fifo").c_str(), 0644), 0);
    std::string heard;
    std::thread reader([&] { heard = ReadText(Path("out.fifo")); });
    Result run = Tool("wav " + Path("in.voc") + " " + Path("out.fifo"));
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(heard, ReadText(Path("file.wav"))) << "the FIFO holds the same WAV";
    struct stat st {};
    ASSERT_EQ(lstat(Path("out.fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "written into, not replaced";
}

TEST_F(ToolTest, DashIsStandardInputAndStandardOutput) {
    const Bytes voice = File(Voice(131, 0, Ramp(7000)) + RepeatStart(2) + Voice(156, 0, Ramp(900)) + RepeatEnd() + Terminator());
    WriteBytes(Path("in.voc"), voice);
    ASSERT_EQ(Tool("wav " + Path("in.voc") + " " + Path("file.wav")).status, 0);
    const std::string tool = ToolPath();
    // A pipe both ways: the length is still known before the first byte.
    ASSERT_EQ(std::system(("cat '" + Path("in.voc") + "' | " + tool + " wav - - | cat > '" + Path("piped.wav") + "'").c_str()), 0);
    EXPECT_EQ(ReadText(Path("piped.wav")), ReadText(Path("file.wav")));
    EXPECT_EQ(ReadWav(Path("piped.wav")).error, "") << "its header is true";
    // A file as standard input, a file as standard output.
    ASSERT_EQ(std::system((tool + " wav - - < '" + Path("in.voc") + "' > '" + Path("redirected.wav") + "'").c_str()), 0);
    EXPECT_EQ(ReadText(Path("redirected.wav")), ReadText(Path("file.wav")));
    // info reads standard input too, and names it.
    Result info = Tool("info - < '" + Path("in.voc") + "'");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("standard input: voice file version 1.10"), std::string::npos) << info.out;
    EXPECT_EQ(Names().count("-"), 0u) << "- is no file name";
}

TEST_F(ToolTest, ASymlinkIsWrittenThroughToItsTarget) {
    WriteBytes(Path("in.voc"), File(Voice(131, 0, Ramp(300)) + Terminator()));
    ASSERT_EQ(Tool("wav " + Path("in.voc") + " " + Path("file.wav")).status, 0);
    WriteBytes(Path("target.wav"), Bytes{9, 9, 9});
    ASSERT_EQ(symlink("target.wav", Path("link.wav").c_str()), 0);
    ASSERT_EQ(symlink("new-target.wav", Path("dangling.wav").c_str()), 0);
    EXPECT_EQ(Tool("wav " + Path("in.voc") + " " + Path("link.wav")).status, 0);
    EXPECT_EQ(Tool("wav " + Path("in.voc") + " " + Path("dangling.wav")).status, 0);
    for (const char* name : {"link.wav", "dangling.wav"}) {
        struct stat st {};
        ASSERT_EQ(lstat(Path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is still the symlink";
    }
    EXPECT_EQ(ReadText(Path("target.wav")), ReadText(Path("file.wav")));
    EXPECT_EQ(ReadText(Path("new-target.wav")), ReadText(Path("file.wav")));
}

TEST_F(ToolTest, AnOutputThatIsTheInputIsRefused) {
    const Bytes voice = File(Voice(131, 0, Ramp(300)) + Terminator());
    WriteBytes(Path("in.voc"), voice);
    ASSERT_EQ(symlink("in.voc", Path("alias.wav").c_str()), 0);
    ASSERT_EQ(link(Path("in.voc").c_str(), Path("hard.wav").c_str()), 0);
    for (const char* out : {"in.voc", "alias.wav", "hard.wav"}) {
        Result run = Tool("wav " + Path("in.voc") + " " + Path(out));
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_NE(run.err.find("it is the voice file itself"), std::string::npos) << run.err;
        EXPECT_EQ(ReadText(Path("in.voc")), std::string(voice.begin(), voice.end())) << "the voice is untouched";
    }
    const int piped = std::system((std::string(ToolPath()) + " wav '" + Path("in.voc") + "' - >>'" +
                                   Path("in.voc") + "' 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(piped) && WEXITSTATUS(piped) == 1) << "standard output that is the voice";
    EXPECT_EQ(ReadText(Path("in.voc")), std::string(voice.begin(), voice.end()));
}

// A device of the test's own, the null device's twin in the scratch
// directory: a tool that replaced its output would replace that, never
// the system's /dev/null.
TEST_F(ToolTest, ADeviceIsWrittenIntoNeverReplaced) {
    WriteBytes(Path("in.voc"), File(Voice(131, 0, Ramp(3000)) + Terminator()));
    if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device can be made here (not root): " << std::strerror(errno);
    const int probe = ::open(Path("null").c_str(), O_WRONLY);
    if (probe < 0) GTEST_SKIP() << "devices cannot be opened on this file system: " << std::strerror(errno);
    ::close(probe);
    Result run = Tool("wav " + Path("in.voc") + " " + Path("null"));
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(lstat(Path("null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still the device";
    EXPECT_EQ(Names(), (std::set<std::string>{"in.voc", "null"}));
}

TEST_F(ToolTest, EveryInputIsAnsweredAtOnce) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"a directory", Path("folder"), "it is a directory"},
        {"/dev/zero, refused at its header", "/dev/zero", "bad header at offset 0: check word 0x0000"},
        {"a missing file", Path("none.voc"), "cannot open it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& command : {"info " + c.path, "wav " + c.path + " " + Path("out.wav")}) {
            const std::string args = command;
            // Through a shell so the words split; bounded, so a read that
            // never ends fails here instead of hanging.
            const int status = std::system(("timeout -s KILL 20 " + std::string(ToolPath()) + " " + args + " >'" +
                                            Path("out.txt") + "' 2>'" + Path("err.txt") + "'")
                                               .c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1) << command << ": " << ReadText(Path("err.txt"));
            EXPECT_NE(ReadText(Path("err.txt")).find(c.message), std::string::npos) << ReadText(Path("err.txt"));
            EXPECT_EQ(Names().count("out.wav"), 0u);
        }
    }
}

// The stop signals at 0.1 s into a conversion of 100 MB (2.4 GB of WAV at
// 48 kHz): ended soon after the signal, 128 + the signal, nothing left.
// Bounded at a second for a busy machine; the tool of before took 4 s,
// until writing had begun.
TEST_F(ToolTest, StopSignalsEndAConversionAtOnceLeavingNothing) {
    WriteLargeVoice(Path("big.voc"), 100'000'000);
    WriteBytes(Path("kept.wav"), Bytes{1, 2, 3});
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        for (const char* out : {"new.wav", "kept.wav"}) {
            SCOPED_TRACE(std::string(strsignal(number)) + " writing " + out);
            const pid_t pid = Start({"wav", Path("big.voc"), Path(out), "--rate", "48000", "--format", "f32"},
                                    Path("out.txt"), Path("err.txt"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, number);
            std::chrono::milliseconds took{};
            const int status = Finish(pid, std::chrono::seconds(20), &took);
            EXPECT_EQ(status, 128 + number) << ReadText(Path("err.txt"));
            EXPECT_LT(took.count(), 1000) << "ms from the signal to its end";
            EXPECT_EQ(Left(Names()), (std::set<std::string>{"big.voc", "kept.wav"})) << "nothing left";
            EXPECT_EQ(ReadText(Path("kept.wav")), "\x01\x02\x03") << "the file it would replace is whole";
        }
    }
}

TEST_F(ToolTest, SigkillLeavesNothingBehind) {
    WriteLargeVoice(Path("big.voc"), 100'000'000);
    WriteBytes(Path("kept.wav"), Bytes{1, 2, 3});
    for (const char* out : {"new.wav", "kept.wav"}) {
        SCOPED_TRACE(out);
        const pid_t pid = Start({"wav", Path("big.voc"), Path(out), "--rate", "48000", "--format", "f32"},
                                Path("out.txt"), Path("err.txt"));
        // Well into writing: its unnamed file holds a good deal by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Left(Names()), (std::set<std::string>{"big.voc", "kept.wav"}));
        EXPECT_EQ(ReadText(Path("kept.wav")), "\x01\x02\x03");
    }
}

// Waits that a signal must end: an input FIFO without a writer, an output
// FIFO without a reader, and one whose reader reads nothing.
TEST_F(ToolTest, ASignalEndsAWaitForAFifo) {
    WriteLargeVoice(Path("big.voc"), 20'000'000);
    ASSERT_EQ(mkfifo(Path("in.fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(Path("out.fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(Path("stuck.fifo").c_str(), 0644), 0);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int signal;
    } cases[] = {
        {"no writer to read from", {"info", Path("in.fifo")}, SIGINT},
        {"no writer to read from, wav", {"wav", Path("in.fifo"), Path("out.wav")}, SIGTERM},
        {"no reader to write to", {"wav", Path("big.voc"), Path("out.fifo")}, SIGINT},
        {"a reader that reads nothing", {"wav", Path("big.voc"), Path("stuck.fifo")}, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stuck reader holds the FIFO open and never reads.
        int stuck = -1;
        if (c.args.back() == Path("stuck.fifo")) stuck = ::open(Path("stuck.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        const pid_t pid = Start(c.args, Path("out.txt"), Path("err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "it waits";
        kill(pid, c.signal);
        std::chrono::milliseconds took{};
        EXPECT_EQ(Finish(pid, std::chrono::seconds(10), &took), 128 + c.signal) << ReadText(Path("err.txt"));
        EXPECT_LT(took.count(), 1000);
        if (stuck >= 0) ::close(stuck);
        EXPECT_EQ(Names().count("out.wav"), 0u);
    }
}

TEST_F(ToolTest, SoxsSixteenBitVoicesConvertAsTheCardPlaysThem) {
    if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed (scripts/setup.sh test installs it)";
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string voc = Path("sox.voc"), raw = Path("sox.raw");
        ASSERT_EQ(std::system(("sox -n -r 22050 -b 16 -c " + std::to_string(channels) + " '" + voc +
                               "' synth 0.5 sine 440 sine 660")
                                  .c_str()),
                  0);
        // sox's own reading of its file, to compare with.
        ASSERT_EQ(std::system(("sox '" + voc + "' -t raw -e signed -b 16 '" + raw + "'").c_str()), 0);
        Result run = Tool("wav " + voc + " " + Path("out.wav"));
        ASSERT_EQ(run.status, 0) << run.err;
        // Its type 9 block says 8 bytes fewer than it holds: the card stops
        // at the "block" those bytes begin, and says so.
        EXPECT_NE(run.err.find("warning: bad block at offset "), std::string::npos) << run.err;
        const Wav wav = ReadWav(Path("out.wav"));
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.rate, 22050u);
        EXPECT_EQ(wav.channels, channels);
        const std::string sox_samples = ReadText(raw);
        ASSERT_GT(wav.data.size(), 20000u * channels);
        EXPECT_EQ(wav.data, sox_samples.substr(0, wav.data.size())) << "sox's samples, as many as the card plays";
        EXPECT_GE(wav.data.size() + 8, sox_samples.size());
    }
}

TEST_F(ToolTest, AVoiceOfTwentyRatesIsWrittenAtTheHighest) {
    Bytes chain;
    std::uint64_t frames = 0;
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t rate = 8000 + 1000 * static_cast<std::uint32_t>(i);
        chain = chain + Type9(rate, 8, 1, 0, Ramp(400, static_cast<std::uint8_t>(i)));
        frames += static_cast<std::uint64_t>(std::llround(400.0 * 27000 / rate));
    }
    WriteBytes(Path("rates.voc"), File(chain + Terminator()));
    Result info = Tool("info " + Path("rates.voc"));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(ListedOffsets(info.out, false).size(), 20u);
    Result run = Tool("wav " + Path("rates.voc") + " " + Path("out.wav"));
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav wav = ReadWav(Path("out.wav"));
    EXPECT_EQ(wav.rate, 27000u);
    EXPECT_EQ(wav.bits, 8);
    EXPECT_EQ(wav.data.size(), frames);
    // The last block plays at the output's rate: its bytes as they are.
    const Bytes last = Ramp(400, 19);
    EXPECT_EQ(wav.data.substr(wav.data.size() - 400), std::string(last.begin(), last.end()));
}

// Over 4 GB of WAV: RF64, its sizes in the ds64 chunk, streamed to a
// reader that counts what comes (nothing is stored: the output is a pipe).
// Two loops of silence make 5.2 GB of a file of 43 bytes, so the run costs
// the writing alone, even in the sanitizers' builds.
TEST_F(ToolTest, PastFourGigabytesTheOutputIsRf64) {
    constexpr std::uint64_t kBytes = 2ull * 40000 * 65536;
    WriteBytes(Path("huge.voc"), File(RepeatStart(39999) + Silence(65535, 131) + RepeatEnd() + RepeatStart(39999) +
                                      Silence(65535, 131) + RepeatEnd() + Terminator()));
    const std::string command = std::string(ToolPath()) + " wav '" + Path("huge.voc") + "' -";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<unsigned char> header(80);
    ASSERT_EQ(std::fread(header.data(), 1, header.size(), pipe), header.size());
    std::uint64_t total = header.size(), loud = 0;
    std::vector<unsigned char> buffer(1 << 20);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        total += got;
        loud += static_cast<std::uint64_t>(std::count_if(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                                                         [](unsigned char b) { return b != 128; }));
    }
    EXPECT_EQ(pclose(pipe), 0);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                          static_cast<std::uint32_t>(header[at + 3]) << 24);
    };
    auto u64 = [&](std::size_t at) { return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32; };
    const std::string tags(header.begin(), header.end());
    EXPECT_EQ(tags.substr(0, 4), "RF64");
    EXPECT_EQ(u32(4), 0xFFFFFFFFu);
    EXPECT_EQ(tags.substr(8, 8), "WAVEds64");
    EXPECT_EQ(u32(16), 28u);
    EXPECT_EQ(u64(20), total - 8) << "the RIFF size";
    EXPECT_EQ(u64(28), kBytes) << "the data size";
    EXPECT_EQ(u64(36), kBytes) << "the frames";
    EXPECT_EQ(tags.substr(48, 4), "fmt ");
    EXPECT_EQ(u32(52), 16u) << "PCM's fmt chunk";
    EXPECT_EQ(u32(60), 8000u) << "the silence's rate";
    EXPECT_EQ(tags.substr(72, 4), "data");
    EXPECT_EQ(u32(76), 0xFFFFFFFFu);
    EXPECT_EQ(total, 80 + kBytes);
    EXPECT_EQ(loud, 0u) << "silence in 8-bit unsigned is 128";
}

TEST_F(ToolTest, ASndFileIsItsBytesAtItsRate) {
    const Bytes samples = Ramp(20000, 3);
    WriteBytes(Path("take.SND"), samples);
    Result run = Tool("wav " + Path("take.SND") + " " + Path("out.wav"));
    ASSERT_EQ(run.status, 0) << run.err;
    Wav wav = ReadWav(Path("out.wav"));
    EXPECT_EQ(wav.rate, 8000u);
    EXPECT_EQ(wav.bits, 8);
    EXPECT_EQ(wav.data, std::string(samples.begin(), samples.end()));
    // At the rate of the time constant the window program gives 11025 Hz.
    run = Tool("wav " + Path("take.SND") + " " + Path("out.wav") + " --rate 11025");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadWav(Path("out.wav")).rate, 11111u);
    Result info = Tool("info " + Path("take.SND"));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("raw unsigned 8-bit samples (.SND), 20000 bytes, played at 8000 Hz"), std::string::npos)
        << info.out;
    EXPECT_NEAR(PlayedSeconds(info.out), 2.5, 1e-9);
}

TEST_F(ToolTest, BlocksTheCardSkipsAreNamed) {
    // Formats 1 to 3 of type 9 and a continuation without a voice.
    WriteBytes(Path("skips.voc"), File(Continuation(Ramp(5)) + Type9(8000, 4, 1, 1, Ramp(8)) + Voice(131, 0, Ramp(10)) +
                                       Type9(8000, 2, 1, 3, Ramp(8)) + Terminator()));
    Result run = Tool("wav " + Path("skips.voc") + " " + Path("out.wav"));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* said : {"the block at offset 26 (type 2, continuation) is skipped: no voice before it to carry on",
                             "the block at offset 35 (type 9, new format) is skipped: a format the card does not play",
                             "the block at offset 75 (type 9, new format) is skipped: a format the card does not play"})
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_EQ(ReadWav(Path("out.wav")).data.size(), 10u);
}

// A file that grows while it is read is read to the length it had when it
// was opened: the tool ends while the writer is still at it.
TEST_F(ToolTest, AFileThatGrowsWhileReadIsTakenAtItsLengthWhenOpened) {
    const Bytes start = File(Voice(131, 0, Ramp(4000)));
    WriteBytes(Path("growing.voc"), start);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const Bytes more = Continuation(Ramp(60000, 9));
        std::ofstream out(Path("growing.voc"), std::ios::binary | std::ios::app);
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!stop.load() && Clock::now() < until) {
            out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
            out.flush();
        }
    });
    for (const char* args : {"info", "wav"}) {
        SCOPED_TRACE(args);
        std::vector<std::string> argv{args, Path("growing.voc")};
        if (std::string(args) == "wav") argv.push_back(Path("out.wav"));
        const pid_t pid = Start(argv, Path("out.txt"), Path("err.txt"));
        EXPECT_EQ(Finish(pid, std::chrono::seconds(10)), 0) << ReadText(Path("err.txt"));
    }
    stop.store(true);
    writer.join();
    // At least the first block, and no more than the writer can have added
    // by then: not the whole of what it wrote in the end.
    const Wav wav = ReadWav(Path("out.wav"));
    EXPECT_EQ(wav.error, "");
    EXPECT_GE(wav.data.size(), 4000u);
    struct stat st {};
    ASSERT_EQ(stat(Path("growing.voc").c_str(), &st), 0);
    EXPECT_LT(wav.data.size(), static_cast<std::uint64_t>(st.st_size));
}

}  // namespace
