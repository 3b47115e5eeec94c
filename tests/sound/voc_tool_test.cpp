// corvane-voc, the built program, over the card's block-walk table: its
// info lines and WAV files against the table's references and the card's
// own preparation of the same bytes; a file over 64 KB; every kind of bad
// file (exit 1, a message naming the block and its offset, no output
// file); and its WAV files as sox, ffmpeg and libsndfile read them.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "prepared_voice.h"
#include "voc_blocks.h"
#include "voice_chain.h"
#include "walk_cases.h"

namespace {

using namespace voc;
using card::VoiceChain;
using corvane_test::WalkCase;

constexpr std::size_t kHeader = 26;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Result {
    int status = -1;
    std::string out, err;
};

// A scratch directory per test, removed afterwards.
class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-voc-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs the tool with these arguments (no quoting needed: the test's
    // own names).
    Result Tool(const std::string& args) {
        Result run;
        std::string command = std::string(CORVANE_VOC_TOOL) + " " + args + " >'" + Path("stdout") +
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
    enum Kind { kSound, kSilence, kStart, kEnd } kind;
    double rate = 0;
    int channels = 1;
    std::uint32_t frames = 0;
    long passes = 1;  // of a loop; 0 for endless
};

std::vector<RefPiece> ParsePieces(const std::string& text) {
    std::vector<RefPiece> pieces;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        std::istringstream words(item);
        std::string kind;
        words >> kind;
        RefPiece piece{};
        if (kind == "sound") {
            piece.kind = RefPiece::kSound;
            char slash;
            words >> piece.rate >> slash >> piece.channels >> piece.frames;
        } else if (kind == "silence") {
            piece.kind = RefPiece::kSilence;
            words >> piece.rate >> piece.frames;
        } else if (kind == "repeat") {
            piece.kind = RefPiece::kStart;
            std::string count;
            words >> count;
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
    while (at < chain.size() && chain[at] != 0 && at + 4 <= chain.size()) {
        offsets.push_back(base + at);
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

double PlayedSeconds(const std::string& out) {
    std::smatch m;
    static const std::regex played(R"(^played: ([0-9.]+) s)", std::regex::multiline);
    if (!std::regex_search(out, m, played)) return -1;
    return std::stod(m[1]);
}

// The "offset N: type T" block lines of info's output.
std::vector<std::size_t> ListedOffsets(const std::string& out, bool with_terminator) {
    std::vector<std::size_t> offsets;
    static const std::regex line(R"(^  offset ([0-9]+): type ([0-9]+))");
    for (const std::string& text : Lines(out)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        if (m[2] == "0" && !with_terminator) continue;
        offsets.push_back(std::stoul(m[1]));
    }
    return offsets;
}

// The sound a sound block's line counts ("N samples", "N stereo frames").
std::uint64_t ListedSoundFrames(const std::string& out) {
    std::uint64_t frames = 0;
    static const std::regex sound(R"(^  offset [0-9]+: type [129] .*, ([0-9]+) (samples|stereo frames), )");
    for (const std::string& text : Lines(out)) {
        std::smatch m;
        if (std::regex_search(text, m, sound)) frames += std::stoull(m[1]);
    }
    return frames;
}

// Pieces in the table's words, for a chain walked here.
std::string PiecesText(const VoiceChain& chain) {
    std::ostringstream out;
    out << std::setprecision(8);
    for (const card::Piece& piece : chain.pieces) {
        if (out.tellp() > 0) out << ", ";
        switch (piece.kind) {
            case card::Piece::Kind::kSound:
                out << "sound " << piece.rate_hz << "/" << int(piece.channels) << " " << piece.frames;
                break;
            case card::Piece::Kind::kSilence:
                out << "silence " << piece.rate_hz << " " << piece.frames;
                break;
            case card::Piece::Kind::kRepeatStart:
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
    for (int i = 0; i < 30000; ++i) stereo16 = stereo16 + Word(static_cast<std::uint16_t>(i * 37));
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

Bytes WithCheckWord(Bytes file, std::uint16_t word) {
    file[24] = static_cast<std::uint8_t>(word), file[25] = static_cast<std::uint8_t>(word >> 8);
    return file;
}

Bytes Truncated(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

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
        EXPECT_EQ(out.data.size() / (out.bits / 8u) / std::max<std::uint16_t>(out.channels, 1), c.frames);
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
    EXPECT_TRUE(std::regex_match(version.out, std::regex("corvane-voc [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.out;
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
    ASSERT_EQ(got.size(), want.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - want[i]) > tolerance) ++differ;
    EXPECT_EQ(differ, 0u) << "samples out of " << got.size();
}

TEST_F(ThirdPartyReaders, SoxReadsTheSameSamplesAndRate) {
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
    ExpectSameSamples(Raw("ffmpeg -v error -i '" + Path("out.wav") + "' -f f32le -c:a pcm_f32le '" +
                          Path("out.raw") + "'"),
                      wav_.samples, 0.0f);
}

TEST_F(ThirdPartyReaders, LibsndfileReadsTheSameSamplesAndRate) {
    if (!HaveTool("sndfile-info"))
        GTEST_SKIP() << "sndfile-programs is not installed (scripts/setup.sh test installs it)";
    std::string said = Output("sndfile-info '" + Path("out.wav") + "'");
    EXPECT_TRUE(std::regex_search(said, std::regex(R"(Sample Rate : 44100\n)"))) << said;
    EXPECT_TRUE(std::regex_search(said, std::regex(R"(Channels    : 2\n)"))) << said;
    EXPECT_TRUE(std::regex_search(said, std::regex("Frames      : " + std::to_string(wav_.fact_frames) + "\n")))
        << said;
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    ExpectSameSamples(Raw("sndfile-convert -float32 -endian=little '" + Path("out.wav") + "' '" + Path("out.raw") + "'"),
                      wav_.samples, 0.0f);
}

}  // namespace
