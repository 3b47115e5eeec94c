// The card when its devices fail, on capturing devices and a clock the
// test advances: the output lost while a voice plays or rests, the
// microphone lost while it records, and long runs of Play, Pause and Stop
// and of recordings that must leave the status word at 0 and nothing
// behind.

#include <gtest/gtest.h>

#include <functional>

#include "card_fixture.h"
#include "platform/device_messages.h"

namespace {

using namespace voc;
using card_test::CardTest;

std::vector<float> Levels(const Bytes& samples) {
    std::vector<float> levels;
    for (std::uint8_t sample : samples) levels.push_back(Level(sample));
    return levels;
}

class CardFaults : public CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        ASSERT_EQ(Initialise(), 0u);
    }
};

TEST_F(CardFaults, OutputLostEndsTheVoiceAndALaterPlayEndsAtOnce) {
    struct Case {
        const char* name;
        bool paused;
    } cases[] = {{"while it plays", false}, {"while it rests", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install();
        ASSERT_EQ(Initialise(), 0u);
        Play(Voice(131, 0, Ramp(400, 1)) + Terminator());
        output->run_frames(50);
        if (c.paused) Call(ctvoice::kPauseVoice);
        ASSERT_NE(Status(), 0);
        output->lose();
        EXPECT_EQ(Status(), 0) << "the word falls with the device";
        EXPECT_FALSE(output->card_has_more());
        Take();
        output->run_frames(100);
        for (float frame : Take()) ASSERT_EQ(frame, 0.0f) << "nothing of the voice plays on";
        Call(ctvoice::kContinueVoice);
        EXPECT_EQ(Status(), 0);
        // Play again: the device will not run, so the voice ends at once,
        // as on a card that fails.
        Play(Voice(131, 0, Ramp(400, 1)) + Terminator());
        EXPECT_EQ(Status(), 0);
        Call(ctvoice::kStopVoice);
        EXPECT_EQ(Status(), 0);
        // A device that comes back plays again.
        output->set_available(true);
        Play(Voice(131, 0, Ramp(30, 5)) + Terminator());
        EXPECT_NE(Status(), 0);
        output->run_frames(30);
        EXPECT_EQ(Take(), Levels(Ramp(30, 5)));
        EXPECT_EQ(Status(), 0);
    }
}

// The samples land from the voice block's offset 6 on: at 32 for the block at 26.
TEST_F(CardFaults, MicrophoneLostKeepsWhatCameAndEndsTheRecording) {
    input->set_source([](std::uint64_t i) { return static_cast<std::uint8_t>(i % 100 + 1); });
    Record(8000, 1000);
    ASSERT_NE(Status(), 0);
    input->run_samples(300);
    input->lose();
    EXPECT_EQ(Status(), 0) << "the word falls with the microphone";
    input->run_samples(300);  // a lost device delivers nothing more
    for (std::uint32_t i = 0; i < 300; ++i)
        ASSERT_EQ(VoiceByte(32 + i), i % 100 + 1) << "sample " << i << " came before the loss";
    for (std::uint32_t i = 300; i < 1000; ++i) ASSERT_EQ(VoiceByte(32 + i), 128) << "sample " << i;
    Call(ctvoice::kStopVoice);
    EXPECT_FALSE(input->is_open()) << "the lost microphone is closed";
    // A later recording finds no microphone: it ends at once.
    Record(8000, 1000);
    EXPECT_EQ(Status(), 0);
    Call(ctvoice::kStopVoice);
    EXPECT_EQ(Status(), 0);
}

// The card tells the window that function 3 named, once for each voice or
// recording whose sound could not go on, and never for one that ended as
// it should.
TEST_F(CardFaults, TellsTheWindowOnceForEachVoiceItsDeviceFails) {
    constexpr WORD kWindow = 0x2345;
    const Bytes voice = Voice(131, 0, Ramp(400, 1)) + Terminator();
    struct Case {
        const char* name;
        std::function<void()> act;
        std::size_t notices;
    } cases[] = {
        {"a voice heard to its end", [&] { Play(voice), output->run_frames(500); }, 0},
        {"a voice stopped", [&] { Play(voice), output->run_frames(10), Call(ctvoice::kStopVoice); }, 0},
        {"the device lost while idle", [&] { output->lose(); }, 0},
        {"a Play on a device that will not begin",
         [&] { output->set_available(false), Play(voice), Play(voice); }, 2},
        {"the device lost under a playing voice", [&] { Play(voice), output->run_frames(10), output->lose(); }, 1},
        {"the device lost under a paused voice",
         [&] { Play(voice), output->run_frames(10), Call(ctvoice::kPauseVoice), output->lose(); }, 1},
        {"the microphone lost while recording",
         [&] { Record(8000, 1000), input->run_samples(100), input->lose(), Call(ctvoice::kStopVoice); }, 1},
        {"the microphone lost after its recording filled",
         [&] { Record(8000, 100), input->run_samples(200), input->lose(), Call(ctvoice::kStopVoice); }, 0},
        {"a recording with no microphone", [&] { input->set_available(false), Record(8000, 100); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install();
        ASSERT_EQ(InitialiseTelling(kWindow), 0u);
        platform::forget_device_messages();
        c.act();
        std::vector<MSG> told = platform::take_device_messages();
        EXPECT_EQ(told.size(), c.notices);
        for (const MSG& msg : told) {
            EXPECT_EQ(msg.hwnd, kWindow);
            EXPECT_EQ(msg.message, ctvoice::kCardFailsMessage);
            EXPECT_EQ(msg.wParam, 0u);
            EXPECT_EQ(msg.lParam, 0);
        }
    }
    // Initialised without a window, the card tells nobody.
    Install();
    ASSERT_EQ(Initialise(), 0u);
    Play(voice);
    output->lose();
    EXPECT_TRUE(platform::take_device_messages().empty());
}

TEST_F(CardFaults, AThousandPlayPauseStopCyclesEndAtZeroAndPlayTheLastOneWhole) {
    const std::size_t blocks = dos::block_count();
    const Bytes voice = Voice(131, 0, Ramp(300, 1)) + Terminator();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        Play(voice);
        ASSERT_NE(Status(), 0) << "cycle " << cycle;
        output->run_frames(static_cast<std::size_t>(cycle % 7) * 10);
        Call(ctvoice::kPauseVoice);
        output->run_frames(20);
        if (cycle % 3 == 0) {
            Call(ctvoice::kContinueVoice);
            output->run_frames(15);
        }
        Call(ctvoice::kStopVoice);
        ASSERT_EQ(Status(), 0) << "cycle " << cycle;
        ASSERT_TRUE(output->paused()) << "cycle " << cycle << ": the device rests after Stop";
        Take();
    }
    EXPECT_EQ(dos::block_count(), blocks);
    // The card still plays a voice from its start to its end.
    Play(voice);
    output->run_frames(300);
    EXPECT_EQ(Take(), Levels(Ramp(300, 1)));
    EXPECT_EQ(Status(), 0);
}

TEST_F(CardFaults, AHundredRecordingsFillToTheirCapacityAndEndAtZero) {
    const std::size_t blocks = dos::block_count();
    for (int take = 0; take < 100; ++take) {
        const std::uint8_t first = static_cast<std::uint8_t>(take * 7 + 1);
        input->set_source([first](std::uint64_t i) { return static_cast<std::uint8_t>(first + i % 97); });
        const std::uint32_t capacity = 200 + static_cast<std::uint32_t>(take) * 13;
        Record(8000, capacity);
        ASSERT_NE(Status(), 0) << "take " << take;
        input->run_samples(capacity + 64);
        ASSERT_EQ(Status(), 0) << "take " << take << ": a full recording ends by itself";
        for (std::uint32_t i = 0; i < capacity; i += 37)
            ASSERT_EQ(VoiceByte(32 + i), static_cast<std::uint8_t>(first + i % 97)) << "take " << take << " sample " << i;
        Call(ctvoice::kStopVoice);
        ASSERT_FALSE(input->is_open()) << "take " << take;
    }
    EXPECT_EQ(input->open_count(), 100);
    EXPECT_EQ(dos::block_count(), blocks);
}

}  // namespace
