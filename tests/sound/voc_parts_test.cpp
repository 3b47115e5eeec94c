// corvane-voc's pure parts: the WAV and RF64 headers it writes, byte by
// byte, and its command line.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "wav_header.h"

namespace {

using voc::SampleFormat;

// Little-endian, as WAV stores its numbers. The top byte is widened to unsigned before its shift,
// because 0x80 or more shifted by 24 as an int would reach the sign bit. Nothing checks the range:
// the caller must know that b holds at + 4 bytes.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Low word first, then the high word, widened before the shift so that its bits are not lost.
std::uint64_t U64(const std::vector<std::uint8_t>& b, std::size_t at) {
    return U32(b, at) | static_cast<std::uint64_t>(U32(b, at + 4)) << 32;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// One input to wav_header and wav_layout, with the answers written out by hand rather than
// computed by the code under test.
struct HeaderCase {
    const char* name;
    SampleFormat format;
    std::uint32_t rate;
    int channels;
    std::uint64_t frames;
    // What the header must say.
    bool rf64;
    // Up to the first sample: 12 + (8 + 16) + 8 = 44 for PCM. Float has 2 more bytes of fmt and a
    // 12-byte fact chunk, 58; RF64 adds a 36-byte ds64 chunk, giving 80 and 94.
    std::size_t header_bytes;
    std::uint16_t format_tag, bits;
    // Whether a byte follows the data to make its length even; 1001 bytes need one.
    bool pad;
};

// The two cases at the limit differ by one frame. 4294967258 bytes of data + 36 = 0xFFFFFFFE,
// which still fits 32 bits; 4294967259 + 36 + 1 of pad = 2^32, which does not.
const HeaderCase kHeaderCases[] = {
    {"8-bit mono", SampleFormat::kU8, 8000, 1, 1000, false, 44, 1, 8, false},
    {"8-bit mono, an odd length padded", SampleFormat::kU8, 8000, 1, 1001, false, 44, 1, 8, true},
    {"16-bit stereo", SampleFormat::kS16, 44100, 2, 12345, false, 44, 1, 16, false},
    {"float stereo, with its fact chunk", SampleFormat::kF32, 48000, 2, 777, false, 58, 3, 32, false},
    // The RIFF size counts 36 bytes of header, the data and its pad.
    {"the largest RIFF: 4 GB less its header", SampleFormat::kU8, 8000, 1, 0xFFFFFFFFull - 37, false, 44, 1, 8, false},
    {"a byte more, and its pad, is RF64", SampleFormat::kU8, 8000, 1, 0xFFFFFFFFull - 36, true, 80, 1, 8, true},
    {"5 GB of 8-bit", SampleFormat::kU8, 8000, 1, 5'000'000'000ull, true, 80, 1, 8, false},
    {"RF64 float", SampleFormat::kF32, 768000, 2, 1'000'000'000ull, true, 94, 3, 32, false},
};

class WavHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavHeaders, SayTheFormatAndTheSizesOfWhatFollows) {
    const HeaderCase& c = GetParam();
    const std::vector<std::uint8_t> h = voc::wav_header(c.format, c.rate, c.channels, c.frames);
    const voc::WavLayout layout = voc::wav_layout(c.format, c.channels, c.frames);
    // Fatal on a mismatch, since the reads below index the header without a bounds check.
    ASSERT_EQ(h.size(), c.header_bytes);
    EXPECT_EQ(layout.rf64, c.rf64);
    EXPECT_EQ(layout.pad, c.pad);
    // Multiplied in 64 bits: the RF64 float case comes to 1'000'000'000 * 2 * 4 = 8'000'000'000
    // bytes.
    const std::uint64_t data = c.frames * static_cast<std::uint64_t>(c.channels) * (c.bits / 8u);
    EXPECT_EQ(layout.data_bytes, data);
    EXPECT_EQ(layout.file_bytes, h.size() + data + (c.pad ? 1 : 0));
    EXPECT_EQ(Tag(h, 0), c.rf64 ? "RF64" : "RIFF");
    EXPECT_EQ(Tag(h, 8), "WAVE");
    std::size_t at = 12;
    if (c.rf64) {
        // In RF64 the 32-bit size is only this marker; the true sizes are the 64-bit ones in ds64.
        EXPECT_EQ(U32(h, 4), 0xFFFFFFFFu);
        EXPECT_EQ(Tag(h, 12), "ds64");
        EXPECT_EQ(U32(h, 16), 28u);
        EXPECT_EQ(U64(h, 20), layout.file_bytes - 8);
        EXPECT_EQ(U64(h, 28), data);
        EXPECT_EQ(U64(h, 36), c.frames);
        // The length of ds64's table of further chunk sizes: it has none.
        EXPECT_EQ(U32(h, 44), 0u);
        // ds64's body starts at 20 and takes 28 bytes, so fmt comes at 48 instead of 12.
        at = 48;
    } else {
        // Compared as 64 bits, so a size cut to its low 32 bits would fail here.
        EXPECT_EQ(U32(h, 4), layout.file_bytes - 8);
    }
    EXPECT_EQ(Tag(h, at), "fmt ");
    const std::uint32_t fmt_bytes = U32(h, at + 4);
    EXPECT_EQ(fmt_bytes, c.format_tag == 1 ? 16u : 18u);
    EXPECT_EQ(U16(h, at + 8), c.format_tag);
    EXPECT_EQ(U16(h, at + 10), c.channels);
    EXPECT_EQ(U32(h, at + 12), c.rate);
    EXPECT_EQ(U32(h, at + 16), c.rate * static_cast<std::uint32_t>(c.channels) * (c.bits / 8u));
    EXPECT_EQ(U16(h, at + 20), c.channels * (c.bits / 8));
    EXPECT_EQ(U16(h, at + 22), c.bits);
    // Steps by the size the header itself gives: from 12 to 36 for PCM, from 48 to 74 for RF64
    // float.
    at += 8 + fmt_bytes;
    if (c.format_tag == 3) {
        EXPECT_EQ(Tag(h, at), "fact");
        EXPECT_EQ(U32(h, at + 8), c.rf64 ? 0xFFFFFFFFu : c.frames);
        at += 12;
    }
    EXPECT_EQ(Tag(h, at), "data");
    EXPECT_EQ(U32(h, at + 4), c.rf64 ? 0xFFFFFFFFu : data);
    // The header ends right after the data chunk's size, so samples can be written straight behind
    // it.
    EXPECT_EQ(at + 8, h.size());
}

// Named by index, since test names may not hold the spaces and punctuation of the case names.
INSTANTIATE_TEST_SUITE_P(Formats, WavHeaders, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// 0xFFFFFFFF Hz * 4 bytes a frame overflows the 32-bit byte rate, which must then stay at its
// maximum instead of wrapping. In this 44-byte header the rate is at 24 and the byte rate at 28.
TEST(WavHeader, ARateOfGigahertzSaysTheMostByteRateItCan) {
    const std::vector<std::uint8_t> h = voc::wav_header(SampleFormat::kS16, 0xFFFFFFFF, 2, 10);
    EXPECT_EQ(U32(h, 24), 0xFFFFFFFFu);
    EXPECT_EQ(U32(h, 28), 0xFFFFFFFFu);
}

struct ArgsCase {
    std::vector<std::string> args;
    // Otherwise the start of the message; what follows it is left open.
    const char* error;  // "" when it parses
};

TEST(CommandLine, ReadsEveryOptionAndRefusesWhatItDoesNotKnow) {
    const ArgsCase cases[] = {
        {{"wav", "a.voc", "b.wav"}, ""},
        {{"wav", "-", "-", "--rate", "44100", "--format", "s16", "--loops", "3", "--strict"}, ""},
        {{"info", "a.voc", "b.voc", "--strict"}, ""},
        {{"info", "a.snd", "--rate", "11025"}, ""},
        {{"play", "a.voc", "--loops", "2"}, ""},
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"wav", "a.voc"}, "wav takes one voice file and one WAV file"},
        {{"wav", "a.voc", "b.wav", "c.wav"}, "wav takes one voice file and one WAV file"},
        {{"info"}, "info takes one or more voice files"},
        {{"wav", "a.voc", "b.wav", "--rate", "999"}, "--rate takes a whole number of Hz from 1000"},
        {{"wav", "a.voc", "b.wav", "--rate", "8k"}, "--rate takes a whole number of Hz from 1000"},
        {{"wav", "a.voc", "b.wav", "--rate"}, "--rate needs a number"},
        {{"wav", "a.voc", "b.wav", "--loops", "0"}, "--loops takes a whole number from 1 to 65535"},
        {{"wav", "a.voc", "b.wav", "--format", "s24"}, "--format takes u8, s16 or f32"},
        {{"wav", "a.voc", "b.wav", "--format"}, "--format needs u8, s16 or f32"},
        {{"info", "a.voc", "--format", "u8"}, "--format is not an option of info"},
        {{"info", "a.voc", "--loops", "2"}, "--loops is not an option of info"},
        {{"wav", "a.voc", "b.wav", "-x"}, "unknown option -x"},
    };
    for (const ArgsCase& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        // Names the failing command line, as all cases share one test.
        SCOPED_TRACE(line);
        const voc::Parsed parsed = voc::parse_arguments(c.args);
        if (!*c.error) {
            EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
        } else {
            EXPECT_FALSE(parsed.options.has_value());
            // rfind from position 0 can match only there, so this is a prefix test.
            EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
        }
    }
    // The table checks only that good lines parse; this checks the values that come out.
    const voc::Parsed full =
        voc::parse_arguments({"wav", "-", "out.wav", "--rate", "44100", "--format", "f32", "--loops", "3", "--strict"});
    ASSERT_TRUE(full.options);
    EXPECT_EQ(full.options->command, voc::Options::Command::kWav);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(full.options->files, (std::vector<std::string>{"-", "out.wav"}));
    EXPECT_EQ(full.options->rate_hz, 44100);
    EXPECT_EQ(full.options->format, SampleFormat::kF32);
    EXPECT_EQ(full.options->loops, 3);
    EXPECT_TRUE(full.options->strict);
    // --help anywhere; --version first.
    EXPECT_EQ(voc::parse_arguments({"wav", "x", "--help"}).options->command, voc::Options::Command::kHelp);
    EXPECT_EQ(voc::parse_arguments({"--version"}).options->command, voc::Options::Command::kVersion);
}

}  // namespace
