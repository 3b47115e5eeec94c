// Recording through the card: the program's Record, Start and Stop (and
// its timer) on the headless host, the built driver file, and the card
// with a capturing microphone, all on one test clock.  What the card wrote
// and what the program made of it must agree, inside the image.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/main_window.h"
#include "card/capturing_audio.h"
#include "card/install.h"
#include "card_machine.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "platform/dos.h"
#include "program_fixture.h"
#include "state/shared.h"
#include "voc_blocks.h"
#include "voice/voice_image.h"
#include "voice/voice_file.h"

namespace {

// What the microphone hears: never the mid-line, so the first sample the
// program writes over is told from the card's.
std::uint8_t Heard(std::uint64_t index) { return static_cast<std::uint8_t>(20 + index % 200); }

constexpr std::uint8_t kCanary = 0x5A;

class TransportCard : public corvane_test::ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        auto out = std::make_unique<card::CapturingOutput>(card::OutputFormat{8000, 1});
        auto in = std::make_unique<card::CapturingInput>(64);
        output = out.get();
        input = in.get();
        input->set_source(Heard);
        devices = card::AudioTestClock(output, input, &clock);
        card::install_card(std::move(out), std::move(in), card::Jumpers{});
        PutDriverFile(card_test::BuiltDriverFile());

        ASSERT_NE(OpenProgramWindow(), 0);
        ASSERT_TRUE(host->message_boxes().empty()) << "the card initialised";
    }
    void TearDown() override {
        card::uninstall_card();
        ProgramFixture::TearDown();
    }

    void Command(WORD id) { SendMessage(hWnd, WM_COMMAND, id, 0); }
    // Record, with a canary on the segment's byte past the 65,535-byte
    // image, which the card could reach but the recording must not.
    void Arm(LONG rate) {
        lSamplingRate = rate;
        Command(ID_RECORD);
        ASSERT_EQ(bRecord, 1);
        ASSERT_EQ(dos::block_size(wDataSelector), std::size_t(RECORD_IMAGE_BYTES));
        Segment()[RECORD_IMAGE_BYTES] = std::byte{kCanary};
    }
    std::span<std::byte> Segment() { return dos::real_mode_segment(HIWORD(dwDosMemoryData)); }
    // Lets time pass for the devices and the tick count, serving the
    // program's timer as its loop would.
    void Run(std::uint32_t ms) {
        for (std::uint32_t done = 0; done < ms; done += 10) {
            devices.advance_ms(10);
            while (platform::pump_one()) {
            }
        }
    }
    BYTE Sample(LONG index) { return bpDataBytes[index]; }

    card::CapturingOutput* output = nullptr;
    card::CapturingInput* input = nullptr;
    // Time for the devices and the tick count at once.
    card::AudioTestClock devices{nullptr, nullptr, &clock};
};

TEST_F(TransportCard, OneAndAHalfSecondsAt11025HzMakeAVoiceOf16537Samples) {
    Arm(11025);
    Command(ID_START);
    ASSERT_TRUE(input->is_open());
    EXPECT_EQ(input->rate_hz(), 11025);
    Run(1500);
    Command(ID_STOP);
    EXPECT_FALSE(input->is_open()) << "the microphone closes with the recording";
    EXPECT_EQ(DriverStatus(), 0);

    EXPECT_EQ(spDataBlockHeader->BlkType, 1);
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, 16539);
    EXPECT_EQ(spDataBlockHeader->HiBlkLength, 0);
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    EXPECT_EQ(lFileLength, 16570);
    EXPECT_STREQ(szFileName, "Untitled.VOC");
    EXPECT_EQ(bDataSaved, 0);
    EXPECT_EQ(bDataFileLoaded, 1);
    EXPECT_EQ(Sample(0), 128) << "the first sample is the mid-line";
    for (LONG i = 1; i < 16537; ++i)
        ASSERT_EQ(Sample(i), Heard(static_cast<std::uint64_t>(i))) << "sample " << i;
    EXPECT_EQ(Sample(16537), 0) << "the terminator";
    EXPECT_EQ(input->delivered(), 16537u) << "the card heard as long as the program counted";
    EXPECT_EQ(Segment()[RECORD_IMAGE_BYTES], std::byte{kCanary});
}

TEST_F(TransportCard, TheTimeLimitEndsAFullRecordingInsideTheImage) {
    Arm(8000);
    Command(ID_START);
    Run(8990);
    EXPECT_EQ(bRecord, 1) << "8,990 ms";
    Run(10);
    EXPECT_EQ(bRecord, 0) << "the timer stopped it at 9,000 ms";
    EXPECT_FALSE(input->is_open());

    // 72,000 samples' worth of time, capped where the image ends.
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, RECORD_SAMPLES_MAX + 2);
    EXPECT_EQ(lFileLength, RECORD_IMAGE_BYTES);
    EXPECT_EQ(Sample(RECORD_SAMPLES_MAX - 1), Heard(RECORD_SAMPLES_MAX - 1))
        << "the card filled the whole capacity";
    EXPECT_EQ(Sample(RECORD_SAMPLES_MAX), 0) << "the terminator on the image's last byte";
    EXPECT_EQ(Segment()[RECORD_IMAGE_BYTES], std::byte{kCanary})
        << "nothing was written past the image";
    EXPECT_EQ(Sample(0), 128);
}

TEST_F(TransportCard, A22222HzRateRecordsAt12000Hz) {
    Arm(22222);
    Command(ID_START);
    EXPECT_EQ(input->rate_hz(), 12000);
    EXPECT_EQ(lSamplingRate, 12000);
    EXPECT_EQ(spDataBlockHeader->sr, 173);
    Run(1000);
    Command(ID_STOP);
    EXPECT_EQ(lSamplingRate, 12000) << "the capped rate stays";
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, 12002);
    EXPECT_EQ(Sample(11999), Heard(11999));
    EXPECT_EQ(Sample(12000), 0);
}

TEST_F(TransportCard, AStopBeforeStartRecordsNothingAndLeavesTheMicrophoneShut) {
    Arm(8000);
    Run(3000);
    Command(ID_STOP);
    EXPECT_EQ(input->open_count(), 0);
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, 2);
    EXPECT_EQ(lFileLength, 33);
    EXPECT_EQ(Sample(0), 0) << "an empty voice: the terminator right after the block header";
}

// The card's sound going away under a voice or a recording: the program
// says so once, as it says a card fails, and goes on; a recording keeps
// what came before.
TEST_F(TransportCard, ASoundServerGoneUnderARecordingIsToldOnceAndKeepsWhatCame) {
    Arm(8000);
    Command(ID_START);
    Run(500);
    input->lose();
    Run(200);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    const platform::ShownMessageBox& box = host->message_boxes()[0];
    EXPECT_EQ(box.text, "Voice card fails!");
    EXPECT_EQ(box.caption, "CT-VOICE");
    EXPECT_EQ(box.flags, UINT{MB_OK | MB_ICONEXCLAMATION});
    EXPECT_EQ(box.owner, hWnd);
    EXPECT_EQ(bRecord, 1) << "the recording waits for Stop, as it would for its limit";
    Command(ID_STOP);
    EXPECT_EQ(host->message_boxes().size(), 1u) << "told once";
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, 5602) << "700 ms at 8000 Hz";
    for (LONG i = 1; i < 4000; ++i) ASSERT_EQ(Sample(i), Heard(static_cast<std::uint64_t>(i))) << "sample " << i;
    for (LONG i = 4000; i < 5600; ++i) ASSERT_EQ(Sample(i), 128) << "sample " << i << " came after the loss";
}

TEST_F(TransportCard, ASoundServerGoneUnderAVoiceIsToldOnceAndPlayTriesAgain) {
    using namespace voc;
    ASSERT_TRUE(corvane_test::LoadVoiceImage(File(Voice(131, 0, Ramp(4000, 1)) + Terminator())));

    Command(ID_PLAY);
    Run(100);
    ASSERT_NE(DriverStatus(), 0);
    output->lose();
    Run(100);
    EXPECT_EQ(DriverStatus(), 0);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    EXPECT_EQ(host->message_boxes()[0].text, "Voice card fails!");
    Command(ID_STOP);
    Command(ID_PAUSE);
    Run(100);
    EXPECT_EQ(host->message_boxes().size(), 1u) << "Stop and Pause find nothing playing and say nothing";
    // A Play while the sound is still gone says so again; one after it came
    // back plays.
    Command(ID_PLAY);
    Run(10);
    EXPECT_EQ(host->message_boxes().size(), 2u);
    output->set_available(true);
    Command(ID_PLAY);
    Run(10);
    EXPECT_NE(DriverStatus(), 0);
    EXPECT_EQ(host->message_boxes().size(), 2u);
}

}  // namespace
