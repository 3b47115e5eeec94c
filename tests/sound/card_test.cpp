// The card's voice driver through the real-mode call, on capturing devices
// and a clock the test advances: each function's registers and results,
// the status word's life, what plays and at which rate, and recording.

#include <gtest/gtest.h>

#include <cmath>

#include "card_fixture.h"

namespace {

using namespace voc;
using card_test::CardTest;
using card_test::RealModeRegisters;

// Tests lay a voice chain in the 64 KB block, enter the driver through Call, then move time by
// hand with run_frames or run_samples, so nothing plays or records until a test asks. The usual
// proof is Take, which hands over the frames since the last look and clears them, compared with
// Levels and Zeros joined by +. With the default 8 kHz mono device and time constant 131, or
// 1000000 / (256 - 131) = 8000 Hz, one sample is one frame and the comparison can be exact. Other
// rates go through conversion and are compared by count, frequency or tolerance. Initialise must
// come first, and again after each Install.
constexpr float kPi = 3.14159265358979f;

// Gives the floats a device at the voice's own rate should capture, one for each sample, so
// expectations can be written in the same bytes as the chain.
std::vector<float> Levels(const Bytes& samples) {
    std::vector<float> levels;
    for (std::uint8_t sample : samples) levels.push_back(Level(sample));
    return levels;
}

std::vector<float> Zeros(std::size_t n) {
    return std::vector<float>(n, 0.0f);
}

// Takes the left side by value and appends to that copy, so a long expectation reads as a
// timeline: sound, then silence, then sound.
std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An 8-bit sine of `n` samples at rate_hz.
Bytes Sine(std::size_t n, double frequency_hz, double rate_hz, double amplitude = 100.0) {
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = static_cast<std::uint8_t>(
            std::lround(128 + amplitude * std::sin(2 * kPi * frequency_hz * i / rate_hz)));
    return samples;
}

// The frequency of a tone from its rising zero crossings.
double Frequency(const std::vector<float>& frames, double rate_hz) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i - 1] < 0 && frames[i] >= 0)
            crossings.push_back(i - 1 + frames[i - 1] / (frames[i - 1] - frames[i]));
    if (crossings.size() < 2) return 0;
    return (crossings.size() - 1) / ((crossings.back() - crossings.front()) / rate_hz);
}

// ---- Functions 0 and 3 ----

TEST_F(CardTest, VersionIsTheImagesVersionWord) {
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a copy of the value
    // instead of the register field itself.
    EXPECT_EQ(+Call(ctvoice::kDriverVersion).eax, 0x0100u);
    // The word is changed in DOS memory after the card went in, so the second answer shows that it
    // is read from the loaded image at the call, not remembered from installing.
    PatchDriverWord(card::driver_file::kVersionOffset, 0x010F);
    EXPECT_EQ(+Call(ctvoice::kDriverVersion).eax, 0x010Fu);
}

// The jumpers are what the installed card is set to; io_address and irq are what gets patched into
// the driver image. Initialising compares the two and answers in eax: 0 for success, 1 for no
// output device, 2 for a wrong address, 3 for a wrong IRQ.
struct InitCase {
    const char* name;
    card::Jumpers jumpers;
    WORD io_address;
    BYTE irq;
    bool output_device;
    std::uint32_t result;
};

// Lets the test framework print a case by its name in place of its raw bytes.
std::ostream& operator<<(std::ostream& os, const InitCase& c) {
    return os << c.name;
}

// The rows with two faults fix the order of the checks: address, then IRQ, then device. A wrong
// IRQ with no device answers 3, not 1, and a wrong address with a wrong IRQ answers 2.
const InitCase kInitCases[] = {
    {"the image names the card's jumpers", {}, 0x220, 7, true, 0},
    {"another I/O address", {}, 0x240, 7, true, 2},
    {"another IRQ", {}, 0x220, 5, true, 3},
    {"both wrong: the address is checked first", {}, 0x210, 2, true, 2},
    {"no output device", {}, 0x220, 7, false, 1},
    {"a wrong IRQ is told before a missing device", {}, 0x220, 3, false, 3},
    {"a card jumpered at 240, IRQ 5", {0x240, 5, 1, 3}, 0x240, 5, true, 0},
    {"that card with the default image", {0x240, 5, 1, 3}, 0x220, 7, true, 2},
};

class InitTable : public CardTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitTable, AnswersAndOpensTheOutputOnlyOnSuccess) {
    const InitCase& c = GetParam();
    // Replaces the card that SetUp put in and points `output` at the new device, so the checks
    // below look at the right one. The driver image stays loaded and is patched next.
    Install({8000, 1}, c.jumpers, c.output_device);
    PatchDriverWord(ctvoice::kIoAddressOffset, c.io_address);
    PatchDriverByte(ctvoice::kIrqOffset, c.irq);
    // A value that can't be mistaken for idle: the zero expected at the end must then have been
    // written by initialising, in the failing cases too.
    PatchDriverWord(ctvoice::kStatusWordOffset, 0x5555);
    RealModeRegisters regs = Call(ctvoice::kInitialise);
    EXPECT_EQ(+regs.eax, c.result);
    EXPECT_EQ(output->is_open(), c.result == 0);
    if (c.result == 0) {
        EXPECT_TRUE(output->paused()) << "the output waits, paused, for a voice";
    }
    EXPECT_EQ(Status(), 0) << "initialising leaves the card idle";
}

INSTANTIATE_TEST_SUITE_P(Jumpers, InitTable, ::testing::ValuesIn(kInitCases));

// The second Initialise has to undo Speaker(false). The samples 200 to 207 all lie away from the
// 128 midpoint, so a speaker left off would show as zeros.
TEST_F(CardTest, InitialisingLeavesTheSpeakerOn) {
    ASSERT_EQ(Initialise(), 0u);
    Speaker(false);
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(8, 200)) + Terminator());
    output->run_frames(8);
    EXPECT_EQ(Take(), Levels(Ramp(8, 200)));
}

// Both calls still return through the DPMI host without carry, which Call checks; they just leave
// the status word at zero and both devices unopened.
TEST_F(CardTest, BeforeInitialisingNothingPlaysOrRecords) {
    Play(Voice(131, 0, Ramp(8)) + Terminator());
    Record(8000, 100);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(output->open_count(), 0);
    EXPECT_EQ(input->open_count(), 0);
}

TEST_F(CardTest, TerminateClosesTheDevicesUntilTheNextInitialisation) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(100)) + Terminator());
    Call(ctvoice::kTerminate);
    EXPECT_EQ(Status(), 0);
    EXPECT_FALSE(output->is_open());
    // A Play after Terminate must not reopen the device by itself. The count of two at the end
    // stands for the two Initialise calls and nothing else.
    Play(Voice(131, 0, Ramp(100)) + Terminator());
    EXPECT_EQ(Status(), 0);
    ASSERT_EQ(Initialise(), 0u);
    EXPECT_EQ(output->open_count(), 2);
}

TEST_F(CardTest, UnknownFunctionsLeaveTheRegistersAlone) {
    RealModeRegisters regs{};
    // The value fills all 32 bits, so a driver that cleared or overwrote just one half of eax
    // would be caught.
    regs.eax = 0x12345678;
    regs.edx = 0x9ABC;
    RealModeRegisters after = Call(5, regs);
    EXPECT_EQ(+after.eax, 0x12345678u);
    EXPECT_EQ(+after.edx, 0x9ABCu);
}

// ---- The status word and the transport ----

TEST_F(CardTest, StatusWordLivesThroughPlayPauseContinueAndNaturalEnd) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator());
    EXPECT_NE(Status(), 0);
    EXPECT_FALSE(output->paused());
    // The 100 frames are spent as 40 before the pause, then 59 and 1 after it. The 30 run while
    // paused use up none of the voice, which is why the word must still be set after 40 + 30 + 59
    // frames.
    output->run_frames(40);
    EXPECT_NE(Status(), 0);
    Call(ctvoice::kPauseVoice);
    EXPECT_NE(Status(), 0) << "a paused voice still counts";
    EXPECT_TRUE(output->paused());
    output->run_frames(30);
    Call(ctvoice::kContinueVoice);
    EXPECT_NE(Status(), 0);
    EXPECT_FALSE(output->paused());
    output->run_frames(59);
    EXPECT_NE(Status(), 0) << "one frame is left";
    output->run_frames(1);
    EXPECT_EQ(Status(), 0) << "the word falls by itself with the last frame";
    // The version call serves here as the next entry into the driver. The status word falls inside
    // the device's callback, but the pause is expected only once the card has been called again.
    Call(ctvoice::kDriverVersion);
    EXPECT_TRUE(output->paused()) << "the device rests once nothing plays";
}

TEST_F(CardTest, PauseHoldsTheVoiceAtItsSampleAndContinueResumesThere) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator());
    output->run_frames(37);
    Call(ctvoice::kPauseVoice);
    output->run_frames(25);
    Call(ctvoice::kPauseVoice);  // pausing twice holds it all the same
    output->run_frames(5);
    Call(ctvoice::kContinueVoice);
    output->run_frames(80);
    // Samples 1 to 37 sound, then 25 + 5 paused frames are silent, then the voice resumes at 38
    // and runs to 100. That takes 63 of the last 80 frames and leaves 17 of silence.
    EXPECT_EQ(Take(), Levels(Ramp(37, 1)) + Zeros(30) + Levels(Ramp(63, 38)) + Zeros(17));
}

TEST_F(CardTest, ContinueWithNothingPausedDoesNothing) {
    ASSERT_EQ(Initialise(), 0u);
    Call(ctvoice::kContinueVoice);
    EXPECT_TRUE(output->paused());
    Play(Voice(131, 0, Ramp(10, 1)) + Terminator());
    // A Continue in the middle of a playing voice must neither restart it nor skip a sample.
    Call(ctvoice::kContinueVoice);
    output->run_frames(10);
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)));
}

TEST_F(CardTest, SpeakerOffSilencesWhileTheVoiceGoesOn) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(200, 1)) + Terminator());
    output->run_frames(50);
    Speaker(false);
    output->run_frames(50);
    EXPECT_NE(Status(), 0);
    Speaker(true);
    output->run_frames(50);
    // Unlike a pause, the muted stretch consumes the voice: samples 51 to 100 pass unheard and the
    // sound returns at 101.
    EXPECT_EQ(Take(), Levels(Ramp(50, 1)) + Zeros(50) + Levels(Ramp(50, 101)));
}

TEST_F(CardTest, StopEndsAtOnce) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(200, 1)) + Terminator());
    output->run_frames(10);
    Call(ctvoice::kStopVoice);
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(output->paused());
    output->run_frames(20);
    // The device goes on capturing after the stop, as zeros, so any sample the card still held
    // would show among these 20 frames.
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)) + Zeros(20));
}

TEST_F(CardTest, StopWhilePausedEndsTheVoice) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(200, 1)) + Terminator());
    output->run_frames(10);
    Call(ctvoice::kPauseVoice);
    Call(ctvoice::kStopVoice);
    EXPECT_EQ(Status(), 0);
    // Stop must also forget the pause. Otherwise this Continue would bring back the voice from
    // sample 11.
    Call(ctvoice::kContinueVoice);
    output->run_frames(10);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)) + Zeros(10));
}

TEST_F(CardTest, PlayStartsOverEvenWhilePaused) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator());
    output->run_frames(10);
    Call(ctvoice::kPauseVoice);
    Play(Voice(131, 0, Ramp(20, 150)) + Terminator());
    EXPECT_NE(Status(), 0);
    output->run_frames(25);
    // No frames run between the pause and the second Play, so the new voice follows the old one's
    // tenth sample directly. Its 20 samples end within the 25 frames, leaving 5 silent, and no
    // part of the old voice returns.
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)) + Levels(Ramp(20, 150)) + Zeros(5));
    EXPECT_EQ(Status(), 0);
}

// What each render answers the device: whether the card has more sound to
// come.  A device lets its stream go on "no more", so a voice must answer
// "more" up to its last frame, silence and loops included.
struct MoreCase {
    // `frames_run` counts device frames from the start of the chain, and `more` is the answer
    // expected to the last render within them.
    const char* what;
    voc::Bytes chain;
    std::size_t frames_run;
    bool more;
};

// The 99 and 100 rows pin the exact frame at which the answer changes. In the silence row, frame
// 100 falls inside the 200 silent frames that follow the first 10. In the loop row, 1000 frames
// are 33 whole passes of 30 and part of another.
const MoreCase kMoreCases[] = {
    {"a voice part-way", Voice(131, 0, Ramp(100, 1)) + Terminator(), 64, true},
    {"a voice one frame short of its end", Voice(131, 0, Ramp(100, 1)) + Terminator(), 99, true},
    {"a voice at its last frame", Voice(131, 0, Ramp(100, 1)) + Terminator(), 100, false},
    {"a voice past its end", Voice(131, 0, Ramp(100, 1)) + Terminator(), 150, false},
    {"a silence block before more sound", Voice(131, 0, Ramp(10, 1)) + Silence(199, 131) +
                                              Voice(131, 0, Ramp(10, 1)) + Terminator(),
     100, true},
    {"an endless loop, long after it began",
     RepeatStart(0xFFFF) + Voice(131, 0, Ramp(30, 1)) + RepeatEnd() + Terminator(), 1000, true},
};

class RenderAnswers : public CardTest, public ::testing::WithParamInterface<MoreCase> {};

TEST_P(RenderAnswers, SayWhetherMoreSoundComes) {
    const MoreCase& c = GetParam();
    ASSERT_EQ(Initialise(), 0u);
    Play(c.chain);
    output->run_frames(c.frames_run);
    EXPECT_EQ(output->card_has_more(), c.more) << c.what << " after " << c.frames_run << " frames";
}

INSTANTIATE_TEST_SUITE_P(Voices, RenderAnswers, ::testing::ValuesIn(kMoreCases));

// A device that cannot begin a stream (the sound server went away since
// initialising) must not leave the status word set for ever.
TEST_F(CardTest, AVoiceTheDeviceCannotRunEndsAtOnce) {
    ASSERT_EQ(Initialise(), 0u);
    // The device goes away after a successful Initialise, so it is already open and the failure
    // comes when Play tries to run it.
    output->set_available(false);
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator());
    EXPECT_EQ(Status(), 0) << "Play on a device that does not run";
    EXPECT_TRUE(output->paused());
    output->run_frames(10);
    EXPECT_EQ(Take(), Zeros(10));

    // There is no second Initialise here: the failed Play must leave the card ready to try the
    // device again on the next one.
    output->set_available(true);
    Play(Voice(131, 0, Ramp(10, 1)) + Terminator());
    output->run_frames(20);
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)) + Zeros(10)) << "a device that begins again plays";
}

// A Play of the sound just played takes what was prepared for it; a voice
// changed in its place is prepared anew.
TEST_F(CardTest, EachPlayPlaysTheBytesAsTheyAreNow) {
    ASSERT_EQ(Initialise(), 0u);
    // The second round plays identical bytes from the same address, the case where earlier
    // preparation may be reused. It must sound just like the first.
    for (int round = 0; round < 2; ++round) {
        Play(Voice(131, 0, Ramp(40, 1)) + Terminator());
        output->run_frames(40);
        EXPECT_EQ(Take(), Levels(Ramp(40, 1))) << "round " << round;
    }
    Play(Voice(131, 0, Ramp(40, 100)) + Terminator());
    output->run_frames(40);
    EXPECT_EQ(Take(), Levels(Ramp(40, 100))) << "new samples in the same place";
    // Only the rate in the block header differs from the Play before. The 40 samples at 10 kHz
    // last 4 ms, or 32 frames at 8 kHz, so reusing the earlier conversion would give the wrong
    // length as well as the wrong pitch.
    Play(Voice(156, 0, Ramp(40, 100)) + Terminator());
    output->run_frames(40);
    EXPECT_NE(Take(), Levels(Ramp(40, 100))) << "the same samples at another rate";
}

TEST_F(CardTest, AChainWithNothingToPlayLeavesTheCardIdle) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Terminator());
    EXPECT_EQ(Status(), 0);
    // An endless repeat around a marker has no sound in it. The walk through the chain has to end
    // all the same, or this call would never return.
    Play(RepeatStart(0xFFFF) + Marker(3) + RepeatEnd() + Terminator());
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(output->paused());
}

// ---- What plays, and at which rate ----

TEST_F(CardTest, SilenceRepeatAndContinuationGiveTheirFrames) {
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(10, 1)) + Silence(99, 131) + Continuation(Ramp(5, 20)) +
         RepeatStart(2) + Voice(131, 0, Ramp(4, 60)) + RepeatEnd() + Terminator());
    // The voice is 10 + 100 + 5 + 3 * 4 = 127 frames long. Silence states its length less one, so
    // 99 means 100 samples, and a repeat count of 2 means two passes after the first.
    output->run_frames(200);
    // A continuation after the silence carries the voice before it on.
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)) + Zeros(100) + Levels(Ramp(5, 20)) + Levels(Ramp(4, 60)) +
                          Levels(Ramp(4, 60)) + Levels(Ramp(4, 60)) + Zeros(200 - 127));
}

TEST_F(CardTest, SilenceAtAnotherRateLastsItsOwnTime) {
    ASSERT_EQ(Initialise(), 0u);
    // 1000 samples at 10 kHz are 100 ms: 800 frames at 8 kHz.
    Play(Voice(131, 0, Ramp(10, 1)) + Silence(999, 156) + Voice(131, 0, Ramp(10, 1)) +
         Terminator());
    // The whole chain is 10 + 800 + 10 = 820 frames, so the word must hold at 819 and fall on the
    // next. Counting the silence at the voice's rate would make it 1000 frames.
    output->run_frames(819);
    EXPECT_NE(Status(), 0);
    output->run_frames(1);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Take(), Levels(Ramp(10, 1)) + Zeros(800) + Levels(Ramp(10, 1)));
}

TEST_F(CardTest, ExtendedStereoKeepsItsChannels) {
    // On a two-channel device the captured floats alternate left and right. The 20 bytes of the
    // voice are therefore 10 frames, and an exact match shows that the sides were neither swapped
    // nor mixed.
    Install({8000, 2});
    ASSERT_EQ(Initialise(), 0u);
    // 16000 Hz in all: 8000 a channel.
    Play(Extended(49536, 0, true) + Voice(0, 0, Ramp(20, 1)) + Terminator());
    output->run_frames(10);
    EXPECT_EQ(Take(), Levels(Ramp(20, 1)));
    EXPECT_EQ(Status(), 0);
}

TEST_F(CardTest, MonoSoundsOnBothSidesAndStereoMixesOnAMonoDevice) {
    Install({8000, 2});
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, {100, 200}) + Terminator());
    output->run_frames(2);
    // Each mono sample appears once for each side, so two frames give four floats.
    EXPECT_EQ(Take(), Levels({100, 100, 200, 200}));

    // A fresh card with a new output device takes the first one's place, so it has to be
    // initialised before it will play.
    Install({8000, 1});
    ASSERT_EQ(Initialise(), 0u);
    Play(Extended(49536, 0, true) + Voice(0, 0, {100, 140, 20, 60}) + Terminator());
    output->run_frames(2);
    // Mixing averages the two sides: (100 + 140) / 2 = 120 and (20 + 60) / 2 = 40.
    EXPECT_EQ(Take(), Levels({120, 40}));
}

TEST_F(CardTest, RepeatForeverPlaysUntilStopped) {
    ASSERT_EQ(Initialise(), 0u);
    Play(RepeatStart(0xFFFF) + Voice(131, 0, Ramp(10, 1)) + RepeatEnd() + Terminator());
    output->run_frames(1000);
    EXPECT_NE(Status(), 0);
    std::vector<float> played = Take();
    // The 1000 frames are 100 passes of ten samples. Checking each one by its place in the pass
    // would expose a gap or a doubled sample at a join.
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], Level(static_cast<std::uint8_t>(1 + i % 10))) << i;
    Call(ctvoice::kStopVoice);
    EXPECT_EQ(Status(), 0);
}

TEST_F(CardTest, BlocksAtDifferentRatesEachPlayAtTheirOwn) {
    Install({48000, 1});
    ASSERT_EQ(Initialise(), 0u);
    // 100 ms of 500 Hz at 8 kHz, then 100 ms of 500 Hz at 10 kHz: played
    // at one rate, the second would come out at 400 Hz and 125 ms long.
    Play(Voice(131, 0, Sine(800, 500, 8000)) + Voice(156, 0, Sine(1000, 500, 10000)) +
         Terminator());
    output->run_frames(9599);
    EXPECT_NE(Status(), 0);
    output->run_frames(1);
    EXPECT_EQ(Status(), 0);
    std::vector<float> played = Take();
    ASSERT_EQ(played.size(), 9600u);
    // Both blocks last 4800 frames at 48 kHz, so the halves can be measured apart. The 5 Hz
    // tolerance is far too narrow for a second tone that came out at 400 Hz.
    std::vector<float> first(played.begin(), played.begin() + 4800),
        second(played.begin() + 4800, played.end());
    EXPECT_NEAR(Frequency(first, 48000), 500, 5);
    EXPECT_NEAR(Frequency(second, 48000), 500, 5);
}

struct LengthCase {
    std::uint32_t block_rate_hz;
    int device_rate_hz;
};

std::ostream& operator<<(std::ostream& os, const LengthCase& c) {
    return os << c.block_rate_hz << " Hz on " << c.device_rate_hz << " Hz";
}

class VoiceLengths : public CardTest, public ::testing::WithParamInterface<LengthCase> {};

// The voice's end is caught between two frames: the status word must still be set one frame before
// the computed length and clear at it. The pitch check then shows that the sound was really
// converted, not cut or padded to fit.
TEST_P(VoiceLengths, AVoiceLastsItsTimeAtAnyDeviceRate) {
    const LengthCase& c = GetParam();
    Install({c.device_rate_hz, 1});
    ASSERT_EQ(Initialise(), 0u);
    // A quarter of a second of 100 Hz.
    std::size_t samples = c.block_rate_hz / 4;
    Play(Type9(c.block_rate_hz, 8, 1, 0, Sine(samples, 100, c.block_rate_hz)) + Terminator());
    // A length that isn't a whole number of frames goes to the nearest. At 11,025 Hz a quarter
    // second is 2756 samples after integer division, or 11,998.9 frames at 48 kHz, so 11,999 are
    // expected. The product is taken in double to keep that fraction.
    std::size_t frames =
        static_cast<std::size_t>(std::lround(double(samples) * c.device_rate_hz / c.block_rate_hz));
    output->run_frames(frames - 1);
    EXPECT_NE(Status(), 0);
    output->run_frames(1);
    EXPECT_EQ(Status(), 0);
    EXPECT_NEAR(Frequency(Take(), c.device_rate_hz), 100, 1);
}

// The pairs cover conversion upwards, downwards from 44,100 to 8000, and equal rates that need
// none.
INSTANTIATE_TEST_SUITE_P(Rates, VoiceLengths,
                         ::testing::Values(LengthCase{11025, 48000}, LengthCase{22050, 44100},
                                           LengthCase{8000, 44100}, LengthCase{44100, 8000},
                                           LengthCase{48000, 48000}, LengthCase{4000, 96000}));

// Rates far from the device's, each at the rate its block states: the
// frames the device plays, exactly, and the status word falling with the
// last of them.
struct ExtremeRateCase {
    const char* name;
    voc::Bytes chain;
    int device_rate_hz;
    std::size_t frames;
};

std::ostream& operator<<(std::ostream& os, const ExtremeRateCase& c) {
    return os << c.name;
}

class ExtremeRates : public CardTest, public ::testing::WithParamInterface<ExtremeRateCase> {};

TEST_P(ExtremeRates, PlayAtTheRateTheirBlockStates) {
    const ExtremeRateCase& c = GetParam();
    Install({c.device_rate_hz, 1});
    ASSERT_EQ(Initialise(), 0u);
    Play(c.chain);
    // The next line subtracts one from an unsigned count; a zero in the table would wrap to a huge
    // run instead of failing here.
    ASSERT_GT(c.frames, 0u);
    output->run_frames(c.frames - 1);
    EXPECT_NE(Status(), 0);
    output->run_frames(1);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Take().size(), c.frames);
}

// Time constant 255 gives 1000000 / (256 - 255) = 1,000,000 Hz. At the other end, three samples at
// 1 Hz last three seconds, or 24,000 frames at 8 kHz. The 60,000 samples at 256,000,000 Hz come to
// 10.3 frames at 44,100 Hz, of which 10 are played.
const ExtremeRateCase kExtremeRateCases[] = {
    // 20 ms at 1,000,000 Hz: 960 frames at 48 kHz (5,000 when it was taken
    // for 192 kHz).
    {"time constant 255, 20,000 samples", Voice(255, 0, Sine(20000, 1000, 1000000)) + Terminator(),
     48000, 960},
    {"time constant 255 on 8 kHz", Voice(255, 0, Sine(20000, 1000, 1000000)) + Terminator(), 8000,
     160},
    // One second at 600 Hz (0.6 s when it was taken for 1,000 Hz).
    {"type 9 at 600 Hz", Type9(600, 8, 1, 0, Sine(600, 50, 600)) + Terminator(), 48000, 48000},
    {"type 9 at 1 Hz", Type9(1, 8, 1, 0, {128, 200, 60}) + Terminator(), 8000, 24000},
    {"256,000,000 Hz", Extended(65535, 0, false) + Voice(0, 0, Sine(60000, 1000, 256000000)) +
                           Terminator(),
     44100, 10},
    // 120,000 samples of 4-bit ADPCM, 15 s: their frames times the device's
    // rate is past 32 bits (183,129 frames when it wrapped).
    {"a long voice on 48 kHz", Type9(8000, 4, 1, 0x200, Ramp(60000)) + Terminator(), 48000,
     720000},
};

INSTANTIATE_TEST_SUITE_P(Rates, ExtremeRates, ::testing::ValuesIn(kExtremeRateCases));

TEST_F(CardTest, PiecesConvertedTogetherEachLandInTheirPlace) {
    Install({48000, 1});
    ASSERT_EQ(Initialise(), 0u);
    // Three 10 ms tones, the first and last at one rate: converted as one
    // stream, each must still come out at its own place.
    Play(Voice(131, 0, Sine(80, 400, 8000)) + Voice(156, 0, Sine(100, 1000, 10000)) +
         Voice(131, 0, Sine(80, 400, 8000, 50)) + Terminator());
    // Each tone lasts 480 frames at 48 kHz, 80 samples at 8 kHz and 100 at 10 kHz alike.
    output->run_frames(1440);
    std::vector<float> played = Take();
    ASSERT_EQ(played.size(), 1440u);
    for (std::size_t i = 0; i < played.size(); ++i) {
        // Time restarts with each piece because each sine was built from phase zero. The third
        // tone has half the level of the first, so exchanging the two pieces of equal rate would
        // fail the comparison.
        float t = (i % 480) / 48000.0f;
        float ideal = i < 480   ? 100 / 128.0f * std::sin(2 * kPi * 400 * t)
                      : i < 960 ? 100 / 128.0f * std::sin(2 * kPi * 1000 * t)
                                : 50 / 128.0f * std::sin(2 * kPi * 400 * t);
        // Away from the joins, where the tones change abruptly.
        if (i % 480 > 24 && i % 480 < 456) {
            ASSERT_NEAR(played[i], ideal, 0.02) << "frame " << i;
        }
    }
}

TEST_F(CardTest, PiecesDecimatedFarEachComeOutAtTheirPlace) {
    Install({48000, 1});
    ASSERT_EQ(Initialise(), 0u);
    // Two 6 ms tones at 4 MHz, decimated by 83, a silence between them and
    // the second at half the level: each piece is converted on its own, and
    // must still come out whole at its own place.
    Play(Type9(4000000, 8, 1, 0, Sine(24000, 1000, 4000000)) + Silence(99, 131) +
         Type9(4000000, 8, 1, 0, Sine(24000, 1000, 4000000, 50)) + Terminator());
    // 288 frames, 600 of silence (12.5 ms at 8000 Hz), 288.
    const std::size_t frames = 288 + 600 + 288;
    output->run_frames(frames);
    EXPECT_EQ(Status(), 0);
    std::vector<float> played = Take();
    ASSERT_EQ(played.size(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const bool first = i < 288, second = i >= 888;
        // For frames in the silence the unsigned subtraction wraps and t is meaningless, but the
        // ideal there is a plain zero that doesn't use it.
        const float t = (first ? i : i - 888) / 48000.0f;
        const float ideal = first    ? 100 / 128.0f * std::sin(2 * kPi * 1000 * t)
                            : second ? 50 / 128.0f * std::sin(2 * kPi * 1000 * t)
                                     : 0.0f;
        // Away from the pieces' edges, where the filter rings.
        const std::size_t at = first ? i : second ? i - 888 : 0;
        // The edges are skipped for the two tones alone. Frames of the silence are checked right
        // up to the joins, so ringing that spills into it must stay within the tolerance.
        if ((first || second) && (at < 12 || at > 276)) continue;
        ASSERT_NEAR(played[i], ideal, 0.02) << "frame " << i;
    }
}

TEST_F(CardTest, PiecesInterpolatedFarEachComeOutAtTheirPlace) {
    Install({48000, 1});
    ASSERT_EQ(Initialise(), 0u);
    // Two 8 s levels at 50 Hz, interpolated by 960, half a second of silence
    // between them: each piece converted on its own, and only as much of
    // the filter's tail as it needs, must come out whole at its place.
    Play(Type9(50, 8, 1, 0, Bytes(400, 200)) + Silence(3999, 131) + Type9(50, 8, 1, 0, Bytes(400, 60)) +
         Terminator());
    // 400 samples at 50 Hz are 8 s, or 384,000 frames at 48 kHz; 4000 samples of silence at 8 kHz
    // are half a second, or 24,000.
    const std::size_t piece = 384000, silence = 24000;
    output->run_frames(2 * piece + silence);
    EXPECT_EQ(Status(), 0);
    std::vector<float> played = Take();
    ASSERT_EQ(played.size(), 2 * piece + silence);
    // Away from the pieces' edges, where the filter rings for a second.
    for (std::size_t i = 48000; i < piece - 48000; ++i) {
        ASSERT_NEAR(played[i], Level(200), 0.01) << "frame " << i;
        ASSERT_NEAR(played[piece + silence + i], Level(60), 0.01) << "frame " << piece + silence + i;
    }
    // Exact zeros are expected here, with no tolerance: the filter's long tail from the first
    // level must not reach into the silence, nor the second level begin early.
    for (std::size_t i = piece; i < piece + silence; ++i) ASSERT_EQ(played[i], 0.0f) << "frame " << i;
}

TEST_F(CardTest, SoundDecimatedByHundredsFollowsItsTone) {
    // 60,000 samples at rates whose way down to 48 kHz averages 3 and 16
    // frames into one before the converter: the tone as it was.
    struct Case {
        std::uint32_t rate_hz;
        double tone_hz;
        std::size_t frames;
    } cases[] = {{10000000, 1000, 288}, {50000000, 5000, 58}};
    // Each case gets its own card, so nothing prepared at the first rate carries over. The lengths
    // are 60,000 / 10,000,000 s = 288 frames and 60,000 / 50,000,000 s = 57.6, rounded to 58.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate_hz) + " Hz");
        Install({48000, 1});
        ASSERT_EQ(Initialise(), 0u);
        Play(Type9(c.rate_hz, 8, 1, 0, Sine(60000, c.tone_hz, c.rate_hz)) + Terminator());
        output->run_frames(c.frames);
        EXPECT_EQ(Status(), 0);
        std::vector<float> played = Take();
        ASSERT_EQ(played.size(), c.frames);
        // Eight frames at each end are left out. The bound is written as i + 8 < frames so that no
        // unsigned value is taken below zero.
        for (std::size_t i = 8; i + 8 < c.frames; ++i)
            ASSERT_NEAR(played[i], 100 / 128.0f * std::sin(2 * kPi * c.tone_hz * i / 48000.0f), 0.03)
                << "frame " << i;
        Call(ctvoice::kStopVoice);
    }
}

// The converted sound against the tone it stands for: inside a block, and
// across the joins of a loop that repeats it.
TEST_F(CardTest, ConversionToTheDeviceRateFollowsTheToneWithoutJoins) {
    Install({48000, 1});
    ASSERT_EQ(Initialise(), 0u);
    // 80 samples are five whole periods of 500 Hz at 8 kHz, so the loop
    // is one unbroken tone.
    Play(RepeatStart(3) + Voice(131, 0, Sine(80, 500, 8000)) + RepeatEnd() + Terminator());
    // A repeat count of 3 gives four passes, each of 80 samples or 480 frames.
    output->run_frames(4 * 480);
    std::vector<float> played = Take();
    ASSERT_EQ(played.size(), 1920u);
    float worst = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        // The tone's own 8-bit steps are 1/128; the filter adds little.
        float ideal = 100.0f / 128.0f * std::sin(2 * kPi * 500.0f * i / 48000.0f);
        // The largest error is kept and checked once after the loop. The 48 frames at either end
        // of the whole sound are left out, but the three joins at 480, 960 and 1440 are not.
        if (i > 48 && i + 48 < played.size()) worst = std::max(worst, std::fabs(played[i] - ideal));
    }
    EXPECT_LT(worst, 0.02f) << "a loop join or the filter shows";
}

TEST_F(CardTest, ABlockRunningPastItsSegmentPlaysWhatIsInsideAndStops) {
    // Loud bytes in the memory after the segment: none of them may sound.
    DWORD next = GlobalDosAlloc(4096);
    // The test means something only if the loud block lies directly behind the voice block.
    // Segments count 16 bytes, so 0x1000 of them are the 64 KB between the two.
    ASSERT_EQ(HIWORD(next), voice_segment + 0x1000);
    _fmemset(MAKELP<void>(LOWORD(next), 0), 255, 4096);
    ASSERT_EQ(Initialise(), 0u);
    const std::uint16_t offset = 0x10000 - 46;
    Bytes block = Voice(131, 0, Bytes(1000, 100));
    // The header still claims 1000 samples while only 6 + 40 bytes are put down. Cutting the bytes
    // also keeps Put itself from writing over the end of the voice block.
    block.resize(46);  // the header and the first 40 samples
    Put(block, offset);
    RealModeRegisters regs{};
    regs.es = voice_segment;
    regs.edi = offset;
    Call(ctvoice::kOutputVoice, regs);
    output->run_frames(100);
    EXPECT_EQ(Take(), Levels(Bytes(40, 100)) + Zeros(60));
    EXPECT_EQ(Status(), 0);
}

TEST_F(CardTest, AChainWhoseHeaderIsCutOffBySegmentEndPlaysNothing) {
    ASSERT_EQ(Initialise(), 0u);
    // The two bytes fill offsets 0xFFFE and 0xFFFF: a voice block's type and the first byte of its
    // length. The rest of the length would lie outside the segment, so the walk has to stop before
    // reading it.
    Put(Bytes{1, 200}, 0xFFFE);
    RealModeRegisters regs{};
    regs.es = voice_segment;
    regs.edi = 0xFFFE;
    Call(ctvoice::kOutputVoice, regs);
    EXPECT_EQ(Status(), 0);
}

// ---- Recording ----

TEST_F(CardTest, RecordingFillsTheCapacityWithSilenceFirst) {
    ASSERT_EQ(Initialise(), 0u);
    // The filler differs from the silence value 128, so bytes the recording wrote can be told from
    // those it left alone.
    Put(Bytes(2000, 0x55), 0);
    Record(8000, 1000);
    EXPECT_NE(Status(), 0);
    EXPECT_TRUE(input->is_open());
    EXPECT_EQ(input->rate_hz(), 8000);
    EXPECT_EQ(VoiceByte(31), 0x55) << "the block header is not touched";
    // The chain starts at 26 and its block header takes six bytes, so samples go to 32 up to 32 +
    // 1000 - 1 = 1031. No sample has been delivered yet: the silence is written when recording
    // starts.
    for (std::uint32_t at = 32; at < 1032; ++at) ASSERT_EQ(VoiceByte(at), 128) << at;
    EXPECT_EQ(VoiceByte(1032), 0x55) << "nothing past the capacity";
}

TEST_F(CardTest, RecordingTakesTheMicrophonesSamplesUpToTheCapacity) {
    ASSERT_EQ(Initialise(), 0u);
    Put(Bytes(2000, 0x55), 0);
    // Values repeat every 251 samples, so a dropped, doubled or shifted sample shows as a mismatch
    // at its index.
    input->set_source([](std::uint64_t i) { return static_cast<std::uint8_t>(i % 251); });
    Record(11025, 1000);
    input->run_samples(600);
    EXPECT_NE(Status(), 0);
    // 600 + 600 is 200 more than the capacity. The surplus must be dropped, and the recording must
    // end within this delivery.
    input->run_samples(600);
    EXPECT_EQ(Status(), 0) << "a full recording ends by itself";
    for (std::uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(VoiceByte(32 + i), i % 251) << i;
    EXPECT_EQ(VoiceByte(1032), 0x55);
    // Filling up happens inside the device's own callback, and the microphone is still open
    // afterwards. As with the output's pause, the release waits for the next driver call.
    EXPECT_TRUE(input->is_open());
    Call(ctvoice::kDriverVersion);
    EXPECT_FALSE(input->is_open()) << "the next call closes the microphone";
}

TEST_F(CardTest, StopEndsARecordingAndClosesTheMicrophone) {
    ASSERT_EQ(Initialise(), 0u);
    EXPECT_FALSE(input->is_open());
    input->set_source([](std::uint64_t) { return std::uint8_t{7}; });
    Record(8000, 1000);
    input->run_samples(300);
    Call(ctvoice::kStopVoice);
    EXPECT_EQ(Status(), 0);
    EXPECT_FALSE(input->is_open());
    // These samples come after the stop and must go nowhere: 300 were stored, so offset 32 + 300
    // still holds the silence written at the start.
    input->run_samples(300);
    EXPECT_EQ(VoiceByte(32 + 299), 7);
    EXPECT_EQ(VoiceByte(32 + 300), 128);
    EXPECT_EQ(input->open_count(), 1);
}

struct RateCase {
    std::uint32_t asked_hz;
    int opened_hz;
};

class RecordingRates : public CardTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RecordingRates, TheMicrophoneOpensAtTheAskedRateWithinTheCardsRange) {
    ASSERT_EQ(Initialise(), 0u);
    Record(GetParam().asked_hz, 100);
    EXPECT_EQ(input->rate_hz(), GetParam().opened_hz);
}

// Requests are held between 3906 and 12,000 Hz. The low 16 bits of 0x10001F40 are 8000, so an
// opening at 12,000 shows that the whole 32-bit register is read before it is limited.
INSTANTIATE_TEST_SUITE_P(Rates, RecordingRates,
                         ::testing::Values(RateCase{8000, 8000}, RateCase{12000, 12000},
                                           RateCase{3906, 3906}, RateCase{22222, 12000},
                                           RateCase{0x10001F40, 12000}, RateCase{1000, 3906}));

TEST_F(CardTest, RecordingStaysInsideItsSegment) {
    DWORD next = GlobalDosAlloc(4096);
    ASSERT_EQ(HIWORD(next), voice_segment + 0x1000);
    _fmemset(MAKELP<void>(LOWORD(next), 0), 0x55, 4096);
    ASSERT_EQ(Initialise(), 0u);
    input->set_source([](std::uint64_t i) { return static_cast<std::uint8_t>(1 + i % 200); });
    // The capacity a fresh recording image declares runs past the segment.
    Record(12000, 65509);
    // Samples start at 32, which leaves 65,536 - 32 = 65,504 places, five fewer than the capacity
    // asked for. This run fills all but the last one.
    input->run_samples(65503);
    EXPECT_NE(Status(), 0);
    input->run_samples(10000);
    EXPECT_EQ(Status(), 0) << "the segment is full after 65,504 samples";
    // The last byte of the segment holds sample number 65,503, whose value is 1 + 103 = 104.
    EXPECT_EQ(VoiceByte(0xFFFF), 1 + 65503 % 200);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(MAKELP<BYTE>(LOWORD(next), static_cast<WORD>(i))[0], 0x55) << i;
}

TEST_F(CardTest, WithoutAMicrophoneARecordingIsSilence) {
    Install({8000, 1}, {}, true, false);
    ASSERT_EQ(Initialise(), 0u);
    Put(Bytes(200, 0x55), 0);
    Record(8000, 100);
    // With no device to deliver samples, nothing could ever end the recording, so it must be over
    // as soon as it starts. Its 100 bytes, offsets 32 to 131, are still filled with silence.
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(VoiceByte(32), 128);
    EXPECT_EQ(VoiceByte(131), 128);
}

TEST_F(CardTest, PlayingAndRecordingTakeTurns) {
    ASSERT_EQ(Initialise(), 0u);
    // The voice sits at 40,000, well clear of the bytes up to 131 that the recording fills.
    // Neither chain overwrites the other, and what is seen comes from the card's change of turn.
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator(), 40000);
    Record(8000, 100);
    EXPECT_NE(Status(), 0);
    EXPECT_TRUE(output->paused()) << "recording stopped the voice";
    output->run_frames(10);
    EXPECT_EQ(Take(), Zeros(10));
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator(), 40000);
    EXPECT_FALSE(input->is_open()) << "playing stopped the recording";
    EXPECT_NE(Status(), 0);
}

// ---- One clock for the devices and the tick count ----

TEST_F(CardTest, TheTestClockMovesSoundAndTicksTogether) {
    platform::TestClock ticks;
    // The clock is handed the devices the fixture holds now; a later Install would put in devices
    // this clock wasn't given.
    card::AudioTestClock clock(output, input, &ticks);
    ASSERT_EQ(Initialise(), 0u);
    Play(Voice(131, 0, Ramp(100, 1)) + Terminator());
    clock.advance_ms(10);
    EXPECT_EQ(output->played_frames(), 80u);
    // The tick count starts at 1000 here, so later readings are 1000 plus the time advanced: 10,
    // then 3, then 1500 ms make 2513.
    EXPECT_EQ(ticks.now_ms(), 1010u);
    clock.advance_ms(3);  // 24 more: the voice's last 20, then silence
    EXPECT_EQ(Take(), Levels(Ramp(100, 1)) + Zeros(4));
    // 1500 ms at 11,025 Hz are 16,537.5 samples: 16,537 have come.
    input->set_source([](std::uint64_t i) { return static_cast<std::uint8_t>(i % 200 + 1); });
    Record(11025, 20000);
    clock.advance_ms(1500);
    EXPECT_EQ(input->delivered(), 16537u);
    EXPECT_EQ(VoiceByte(32 + 16536), 16536 % 200 + 1);
    // The half sample left over isn't delivered, so the place after the last whole one still holds
    // the starting silence.
    EXPECT_EQ(VoiceByte(32 + 16537), 128);
    EXPECT_EQ(ticks.now_ms(), 2513u);
}

// ---- The jumpers ----

struct BlasterCase {
    const char* blaster;
    card::Jumpers jumpers;
};

std::ostream& operator<<(std::ostream& os, const BlasterCase& c) {
    // A null setting stands for a variable that isn't set. Streaming a null char pointer is
    // undefined, so it is given a printable name first.
    return os << (c.blaster ? c.blaster : "(unset)");
}

// Reading the setting needs just the string, so these cases do without the DOS machine and the
// installed card.
class Blaster : public ::testing::TestWithParam<BlasterCase> {};

TEST_P(Blaster, ReadsTheJumpers) {
    card::Jumpers jumpers = card::jumpers_from_blaster(GetParam().blaster);
    EXPECT_EQ(jumpers.io_address, GetParam().jumpers.io_address);
    EXPECT_EQ(jumpers.irq, GetParam().jumpers.irq);
    EXPECT_EQ(jumpers.dma, GetParam().jumpers.dma);
    EXPECT_EQ(jumpers.type, GetParam().jumpers.type);
}

// The address is read as hexadecimal and the IRQ as decimal: "a260 i10" gives 0x260 and 10.
// Letters may come in either case and any order, with spaces or tabs between, and the H and P
// fields are passed over. A missing or malformed field falls back to its own default of 0x220, 7,
// 1 or 3, so "T1 I2 A210" keeps DMA 1 and signs such as "I+5" are refused.
INSTANTIATE_TEST_SUITE_P(Settings, Blaster,
                         ::testing::Values(BlasterCase{nullptr, {0x220, 7, 1, 3}},
                                           BlasterCase{"", {0x220, 7, 1, 3}},
                                           BlasterCase{"A220 I7 D1 T3", {0x220, 7, 1, 3}},
                                           BlasterCase{"A240 I5 D3 T6", {0x240, 5, 3, 6}},
                                           BlasterCase{"a260 i10 d0 t4", {0x260, 10, 0, 4}},
                                           BlasterCase{"T1 I2 A210", {0x210, 2, 1, 1}},
                                           BlasterCase{"A230  I3\tD1 H5 P330 T6", {0x230, 3, 1, 6}},
                                           BlasterCase{"Axyz I99 D1 T", {0x220, 7, 1, 3}},
                                           BlasterCase{"A-220 I+5", {0x220, 7, 1, 3}}));

// ---- The driver file the build made ----

TEST(DriverFile, HoldsTheEntryAndTheFieldsAtTheirPlaces) {
    std::vector<unsigned char> file = card_test::DriverFileBytes();
    ASSERT_EQ(file.size(), 184u);
    // The escape number lies low byte first between fixed bytes at the very start of the file, the
    // place where DosMachine enters the driver with ip = 0.
    EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 5),
              (std::vector<unsigned char>{0xFE, 0x38, card::driver_file::kEscapeNumber & 0xFF,
                                          card::driver_file::kEscapeNumber >> 8, 0xCB}));
    // Words in the file are little-endian; bytes 0x20, 0x02 read as 0x220. The offsets below are
    // plain numbers, so changing a named offset elsewhere doesn't move these checks along with it.
    auto word = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
    EXPECT_EQ(word(8), 0x0100);
    EXPECT_EQ(word(48), 0x220);
    EXPECT_EQ(file[50], 7);
    EXPECT_EQ(word(145), 0x7D10);
    EXPECT_EQ(file[177], 0);
    EXPECT_EQ(word(182), 0);
}

}  // namespace
