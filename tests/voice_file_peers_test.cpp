// Voice files and writers and readers that are not ours: VOC files that
// sox and ffmpeg write open, and the ".VOC" files we write read back in
// sox and ffmpeg with the same samples and rate.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "sound/peer_decode.h"
#include "voice_file_test.h"

namespace {

using corvane_test::read_file;
using corvane_test::write_file;
using voice_file_test::Bytes;

// A 440 Hz tone at 8000 Hz over the whole 8-bit range, led by the extremes.
Bytes Tone(std::size_t count) {
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<unsigned char>(std::lround(127.5 + 127.5 * std::sin(2 * M_PI * 440 * i / 8000.0)));
    samples[0] = 0, samples[1] = 255, samples[2] = 128;
    return samples;
}

// What a command printed, or nothing when it failed.
std::optional<std::string> Output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The image's blocks from the first on, as the published format chains
// them: their types, and the samples of voice and continuation blocks.
struct Chain {
    std::vector<int> types;
    Bytes samples;
};

Chain ChainOfImage() {
    Chain chain;
    LONG offset = spVoiceFileHeader->DataOffset;
    while (offset < lFileLength) {
        FarPtr<BYTE> block = MAKELP<BYTE>(wDataSelector, static_cast<WORD>(offset));
        BYTE type = block[0];
        chain.types.push_back(type);
        if (type == 0) break;
        LONG length = block[1] | block[2] << 8 | static_cast<LONG>(block[3]) << 16;
        LONG skip = type == 1 ? 2 : 0;
        if (type == 1 || type == 2)
            for (LONG i = skip; i < length; ++i) chain.samples.push_back(block[static_cast<LONG>(4 + i)]);
        offset += 4 + length;
    }
    return chain;
}

class PeerFiles : public voice_file_test::VoiceFiles {
protected:
    void SetUp() override {
        VoiceFiles::SetUp();
        for (const char* tool : {"sox", "ffmpeg", "ffprobe"})
            if (!card_test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
};

TEST_F(PeerFiles, VocFilesWrittenBySoxAndFfmpegOpenWithTheirSamples) {
    const Bytes tone = Tone(8000);
    write_file("tone.raw", tone);
    struct {
        const char* tool;
        std::string command;
        bool continued;  // the samples go on in continuation blocks
    } cases[] = {
        {"sox", "sox -t raw -r 8000 -b 8 -e unsigned -c 1 tone.raw sox.voc 2>/dev/null", false},
        {"ffmpeg", "ffmpeg -v error -y -f u8 -ar 8000 -ac 1 -i tone.raw -c:a pcm_u8 ffmpeg.voc </dev/null", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(std::system(c.command.c_str()), 0) << c.command;
        const std::string name = std::string(c.tool) + ".voc";
        const Bytes written = read_file(name);
        lSamplingRate = 12048;
        ASSERT_EQ(Open(name, true), 1);
        EXPECT_EQ(static_cast<BYTE>(spDataBlockHeader->BlkType), 1);
        EXPECT_EQ(static_cast<BYTE>(spDataBlockHeader->sr), 131);
        EXPECT_EQ(lSamplingRate, 8000);
        EXPECT_EQ(bPackingFormat, 0);
        const Chain chain = ChainOfImage();
        ASSERT_GE(chain.types.size(), 1u);
        EXPECT_EQ(chain.types[0], 1);
        const bool has_continuation = std::count(chain.types.begin(), chain.types.end(), 2) > 0;
        EXPECT_EQ(has_continuation, c.continued);
        EXPECT_EQ(chain.samples, tone);
        // Saved again, it is the peer's file byte for byte.
        ASSERT_EQ(SaveAs("again.voc", true), 1);
        EXPECT_EQ(read_file("again.voc"), written);
        New();
    }
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(PeerFiles, OurVocFilesReadBackInSoxAndFfmpegWithTheSameSamplesAndRate) {
    const Bytes tone = Tone(20000);
    write_file("tone.snd", tone);
    ASSERT_EQ(Open("tone.snd", false), 1);
    spDataBlockHeader->sr = 166;  // 11111 Hz, as the rate control sets it
    ASSERT_EQ(SaveAs("ours.voc", true), 1);
    const Bytes ours = read_file("ours.voc");
    const voc::Bytes file(ours.begin(), ours.end());

    std::vector<std::int16_t> expected;
    for (unsigned char s : tone) expected.push_back(static_cast<std::int16_t>((s - 128) * 256));
    std::optional<std::vector<std::int16_t>> sox = card_test::SoxDecode(file, dir.path());
    ASSERT_TRUE(sox) << "sox failed";
    EXPECT_EQ(*sox, expected) << "sox";
    std::optional<std::vector<std::int16_t>> ffmpeg = card_test::FfmpegDecode(file, dir.path());
    ASSERT_TRUE(ffmpeg) << "ffmpeg failed";
    EXPECT_EQ(*ffmpeg, expected) << "ffmpeg";

    const std::filesystem::path path = dir.path() / "ours.voc";
    // sox tells the exact rate of the time constant, 1000000 / 90.
    EXPECT_EQ(Output("sox --i -r " + Quoted(path) + " 2>/dev/null"), "11111.1");
    EXPECT_EQ(Output("ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 " + Quoted(path)), "11111");
}

}  // namespace
