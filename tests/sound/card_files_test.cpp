// Whole files through the card, loaded as the program loads them (into a
// DOS block of exactly the file's length): how long each plays at the
// device's rate, that every sample it hands the device lies in [-1, 1],
// and what it plays where that is known exactly or from ffmpeg.  And a
// file whose endless loop rounds to nothing at the device's rate, which
// must neither hang the audio callback nor outlast Stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "card_fixture.h"
#include "peer_decode.h"

namespace {

using namespace voc;
using card_test::CardTest;

Bytes Random(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Full-scale square: `half` samples of 255, `half` of 0, and so on; in
// stereo both sides alike.
Bytes Square(std::size_t frames, std::size_t half, int channels = 1) {
    Bytes samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) samples.push_back(i / half % 2 ? 0 : 255);
    return samples;
}

std::vector<float> Levels(const Bytes& samples) {
    std::vector<float> levels;
    for (std::uint8_t sample : samples) levels.push_back(Level(sample));
    return levels;
}

// A file whose first block claims `claimed` samples but holds `held`.
Bytes CutShort(std::size_t claimed, std::size_t held) {
    Bytes file = File(Voice(131, 0, Ramp(claimed, 1)));
    file.resize(26 + 6 + held);
    return file;
}

struct FileCase {
    const char* name;
    card::OutputFormat device;
    Bytes file;
    std::size_t frames;          // played before the status word falls
    std::vector<float> samples;  // what plays, where it is known exactly
    bool as_ffmpeg_decodes = false;
    float least_peak = 0;  // the loudest sample reaches at least this
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << c.name;
}

// Extended time constants: 42316 is 256,000,000 / 23,220 = 11,024.978 Hz
// in mono; 53926 in stereo the same a channel.  32,000 samples at that rate
// last 139,320 frames at 48 kHz (at 11,024 Hz they would last 139,332).
const FileCase kFileCases[] = {
    {"a block claiming 8,000 samples in a file holding 4,000 plays 4,000",
     {8000, 1}, CutShort(8000, 4000), 4000, Levels(Ramp(4000, 1))},
    {"the zeros that round the file's block up to paragraphs do not play",
     {8000, 1}, CutShort(8000, 3990), 3990, Levels(Ramp(3990, 1))},
    {"cut short and converted, it lasts the time of what it holds",
     {48000, 2}, CutShort(8000, 3990), 23940, {}},
    {"a full-scale square converted to 48 kHz stays within full scale",
     {48000, 1}, File(Voice(131, 0, Square(800, 4)) + Terminator()), 4800, {}, false, 0.99f},
    {"a full-scale stereo square converted to 44.1 kHz too",
     {44100, 2}, File(Extended(49536, 0, true) + Voice(0, 0, Square(800, 3, 2)) + Terminator()),
     4410, {}, false, 0.99f},
    {"random 4-bit ADPCM converted to 48 kHz too",
     {48000, 1}, File(Voice(131, 1, Random(2000, 1)) + Terminator()), 23994, {}, false, 0.5f},
    {"type 8 in mono plays at the exact fraction of a Hz",
     {48000, 1}, File(Extended(42316, 0, false) + Voice(0, 0, Random(32000, 2)) + Terminator()),
     139320, {}},
    {"type 8 in stereo plays at the exact fraction a channel",
     {48000, 2}, File(Extended(53926, 0, true) + Voice(0, 0, Random(64000, 3)) + Terminator()),
     139320, {}},
    {"type 9 format 0x200 plays what ffmpeg decodes",
     {8000, 1}, File(Type9(8000, 4, 1, 0x200, Random(3000, 4)) + Terminator()), 6000, {}, true,
     0.1f},
    {"type 9 format 0x200 in stereo too, a frame a byte",
     {8000, 2}, File(Type9(8000, 4, 2, 0x200, Random(3000, 5)) + Terminator()), 3000, {}, true,
     0.1f},
    {"type 9 format 0x200 converted to 48 kHz",
     {48000, 1}, File(Type9(11025, 4, 1, 0x200, Random(2205, 6)) + Terminator()), 19200, {}, false,
     0.1f},
};

class FileTable : public CardTest, public ::testing::WithParamInterface<FileCase> {
  protected:
    corvane_test::TempDir dir;
};

TEST_P(FileTable, PlaysForItsTimeWithinFullScale) {
    const FileCase& c = GetParam();
    std::vector<std::int16_t> ffmpeg;
    if (c.as_ffmpeg_decodes) {
        if (!card_test::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
        std::optional<std::vector<std::int16_t>> decoded = card_test::FfmpegDecode(c.file, dir.path());
        ASSERT_TRUE(decoded) << "ffmpeg failed";
        ffmpeg = *decoded;
    }
    Install(c.device);
    ASSERT_EQ(Initialise(), 0u);
    PlayFile(c.file);
    ASSERT_NE(Status(), 0);
    output->run_frames(c.frames - 1);
    EXPECT_NE(Status(), 0) << "ended before its last frame";
    output->run_frames(1);
    EXPECT_EQ(Status(), 0) << "still playing after " << c.frames << " frames";

    std::vector<float> played = Take();
    ASSERT_EQ(played.size(), c.frames * static_cast<std::size_t>(c.device.channels));
    float peak = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_LE(std::fabs(played[i]), 1.0f) << "sample " << i << " is past full scale";
        peak = std::max(peak, std::fabs(played[i]));
    }
    EXPECT_GE(peak, c.least_peak);
    if (!c.samples.empty()) {
        EXPECT_EQ(played, c.samples);
    }
    if (c.as_ffmpeg_decodes) {
        ASSERT_EQ(played.size(), ffmpeg.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            ASSERT_EQ(played[i], ffmpeg[i] / 32768.0f) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileTable, ::testing::ValuesIn(kFileCases));

// 256 samples of silence at 8 kHz, then an endless repeat of one sample at
// 192 kHz (time constant 251, clamped): at most device rates the loop's
// body comes to no frame at all.
Bytes EndlessEmptyLoop() {
    const char* hex =
        "437265617469766520566f6963652046696c651a1a000a01291103030000ff008306020000ffff0103"
        "0000fb00800700000000";
    Bytes file;
    for (const char* at = hex; at[0] && at[1]; at += 2)
        file.push_back(static_cast<std::uint8_t>(std::stoi(std::string(at, 2), nullptr, 16)));
    return file;
}

struct LoopCase {
    card::OutputFormat device;
    std::size_t frames;  // until the voice ends by itself; 0: until stopped
};

std::ostream& operator<<(std::ostream& os, const LoopCase& c) {
    return os << c.device.rate_hz << " Hz, " << c.device.channels << " channel(s)";
}

class EndlessEmptyLoopTable : public CardTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(EndlessEmptyLoopTable, PlaysAndEndsOrLoopsUntilStopped) {
    const LoopCase& c = GetParam();
    const Bytes file = EndlessEmptyLoop();
    ASSERT_EQ(file.size(), 51u);
    Install(c.device);
    ASSERT_EQ(Initialise(), 0u);
    PlayFile(file);
    EXPECT_NE(Status(), 0);
    if (c.frames) {
        // A pass round the loop that plays nothing ends the loop.
        output->run_frames(c.frames - 1);
        EXPECT_NE(Status(), 0);
        output->run_frames(1);
        EXPECT_EQ(Status(), 0) << "the silence is over and the empty loop ends";
    } else {
        // At the block's own rate the body is one frame: it loops.
        output->run_frames(100000);
        EXPECT_NE(Status(), 0) << "an endless loop that plays goes on";
    }
    std::vector<float> played = Take();
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](float x) { return x == 0.0f; }));

    // Stopped in the middle of the silence, or in the loop.
    PlayFile(file);
    output->run_frames(c.frames ? c.frames / 2 : 50000);
    EXPECT_NE(Status(), 0);
    Call(ctvoice::kStopVoice);
    EXPECT_EQ(Status(), 0) << "stop ends it at once";
    EXPECT_TRUE(output->paused());
    output->run_frames(1000);
    EXPECT_EQ(Status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, EndlessEmptyLoopTable,
                         ::testing::Values(LoopCase{{8000, 1}, 256}, LoopCase{{44100, 2}, 1411},
                                           LoopCase{{48000, 2}, 1536}, LoopCase{{192000, 1}, 0}));

}  // namespace
