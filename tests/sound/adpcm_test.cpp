// The card's ADPCM decoders: their steps by hand, and sample for sample
// what sox decodes from the same files (the original card's ADPCM) and
// what ffmpeg decodes (the 4-bit ADPCM of type 9 blocks, format 0x200).

#include "adpcm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "peer_decode.h"
#include "test_support.h"
#include "voc_blocks.h"
#include "voice_chain.h"

namespace {

using card::AdpcmBits;
using card::AdpcmState;
using card::CtAdpcmState;

// Sizes the output by the samples a byte holds in this packing, then widens to int so that a
// failed comparison prints numbers, not characters. The caller's state is advanced in place: tests
// read it afterwards or pass it to a further call.
std::vector<int> Decode(AdpcmBits bits, AdpcmState& state, const std::vector<std::uint8_t>& codes) {
    std::vector<std::uint8_t> out(codes.size() * card::adpcm_samples_per_byte(bits));
    card::decode_adpcm(bits, state, codes, out.data());
    return {out.begin(), out.end()};
}

// One hand-worked run: the state before it as {reference, step}, the code bytes, the samples they
// give and the step left at the end.
struct StepCase {
    const char* name;
    AdpcmBits bits;
    AdpcmState start;
    std::vector<std::uint8_t> codes;
    std::vector<int> samples;
    int step_after;
};

// Lets GoogleTest print a case by its name when it reports the parameter.
std::ostream& operator<<(std::ostream& os, const StepCase& c) {
    return os << c.name;
}

// clang-format off
const StepCase kStepCases[] = {
    // 4-bit: 7 is +7 and a larger step; at step 1 it is +15.  Magnitude 0
    // moves by its step's least amount and to a smaller step.
    {"4-bit up and up again", AdpcmBits::k4, {128, 0}, {0x77}, {135, 150}, 2},
    {"4-bit magnitude 4 keeps the step", AdpcmBits::k4, {128, 1}, {0x4C}, {137, 128}, 1},
    {"4-bit magnitude 0 steps down", AdpcmBits::k4, {100, 3}, {0x08}, {104, 102}, 1},
    {"4-bit magnitude 5 steps up, to the largest at most", AdpcmBits::k4, {10, 3}, {0xD5}, {0, 44}, 3},
    {"4-bit clamps at 255", AdpcmBits::k4, {250, 3}, {0x77}, {255, 255}, 3},
    // 2.6-bit: 3 is the step up; the third code is two bits shifted up.
    {"2.6-bit codes of 3, 3 and 2 bits", AdpcmBits::k2_6, {128, 0}, {0b011'011'01}, {131, 138, 148}, 2},
    {"2.6-bit at the largest step", AdpcmBits::k2_6, {128, 4}, {0b111'000'00}, {93, 98, 102}, 2},
    {"2.6-bit magnitude 2 keeps the step, 0 lowers it", AdpcmBits::k2_6, {128, 2}, {0b110'010'10}, {118, 128, 126}, 1},
    // 2-bit: 1 steps up, 0 steps down.
    {"2-bit four codes a byte", AdpcmBits::k2, {128, 0}, {0b01'01'01'11}, {129, 132, 138, 126}, 4},
    {"2-bit down at the smallest step stays", AdpcmBits::k2, {128, 0}, {0b00'10'00'10}, {128, 128, 128, 128}, 0},
    {"2-bit largest step, clamped at 0", AdpcmBits::k2, {40, 5}, {0b11'11'00'00}, {0, 0, 16, 24}, 3},
};
// clang-format on

class AdpcmSteps : public ::testing::TestWithParam<StepCase> {};

// Traced for the first case: from reference 128 at step 0, the high nibble of 0x77 adds 7 and
// gives 135 at step 1; the low nibble adds 15 and gives 150 at step 2.
TEST_P(AdpcmSteps, DecodeAsWorkedOut) {
    const StepCase& c = GetParam();
    AdpcmState state = c.start;
    EXPECT_EQ(Decode(c.bits, state, c.codes), c.samples);
    EXPECT_EQ(state.step, c.step_after);
    // The reference is the last sample after clamping. In the case {10, 3} with 0xD5, -44 is
    // clamped to 0, and the next +44 starts from that 0 and gives 44.
    EXPECT_EQ(state.reference, c.samples.back());
}

INSTANTIATE_TEST_SUITE_P(Codes, AdpcmSteps, ::testing::ValuesIn(kStepCases));

// Decodes 40 bytes in one call and again as 17 and 23 bytes with one state passed through both
// calls. A decoder that kept anything outside the state, or reset it on entry, would differ after
// byte 17.
TEST(Adpcm, StateCarriesOnFromOneCallToTheNext) {
    std::vector<std::uint8_t> codes = voc::Ramp(40, 0x91);
    for (AdpcmBits bits : {AdpcmBits::k4, AdpcmBits::k2_6, AdpcmBits::k2}) {
        AdpcmState whole = card::adpcm_start(90);
        std::vector<int> at_once = Decode(bits, whole, codes);
        AdpcmState split = card::adpcm_start(90);
        std::vector<int> in_parts = Decode(bits, split, {codes.begin(), codes.begin() + 17});
        std::vector<int> rest = Decode(bits, split, {codes.begin() + 17, codes.end()});
        in_parts.insert(in_parts.end(), rest.begin(), rest.end());
        EXPECT_EQ(in_parts, at_once);
    }
}

// The number of start states sets the channels: one for mono, two for stereo with the left first.
// `after` holds the states in the same order.
struct CtStepCase {
    const char* name;
    std::vector<CtAdpcmState> start;  // one a channel
    std::vector<std::uint8_t> codes;
    std::vector<int> samples;
    std::vector<CtAdpcmState> after;
};

std::ostream& operator<<(std::ostream& os, const CtStepCase& c) {
    return os << c.name;
}

// clang-format off
const CtStepCase kCtStepCases[] = {
    // Change (2m + 1) * step / 8; the prediction decays by 254/256 first;
    // the step scales by 614/256 at magnitude 7, 230/256 at 0 to 3.
    {"up 7, down 7: high nibble first", {{0, 511}}, {0x7F}, {958, -1346}, {{-1346, 2938}}},
    {"a negative prediction decays toward 0, rounding down", {{-1346, 2938}}, {0x00}, {-969, -633}, {{-633, 2370}}},
    {"the step stays at 511 at least", {{0, 511}}, {0x00}, {63, 125}, {{125, 511}}},
    {"prediction and step clamp at 32767", {{32000, 32767}}, {0x77}, {32767, 32767}, {{32767, 32767}}},
    {"and at -32768; the step shrinks from its largest", {{-32000, 20000}}, {0xF8}, {-32768, -32768}, {{-32768, 29439}}},
    {"stereo: high nibble left, low right", {{0, 511}, {0, 511}}, {0x70, 0x07}, {958, 63, 1103, 1020},
     {{1103, 1100}, {1020, 1225}}},
};
// clang-format on

class CtAdpcmSteps : public ::testing::TestWithParam<CtStepCase> {};

// Traced for 0x7F from {0, 511}: 15 * 511 / 8 gives 958, and the step becomes 511 * 614 / 256 =
// 1225. For the second nibble 958 decays to 950, and 15 * 1225 / 8 = 2296 is taken off, which
// gives -1346 and the step 2938.
TEST_P(CtAdpcmSteps, DecodeAsWorkedOut) {
    const CtStepCase& c = GetParam();
    std::vector<CtAdpcmState> states = c.start;
    // A byte holds two nibbles and so two samples, whether they follow each other in mono or are
    // left and right in stereo.
    std::vector<std::int16_t> out(2 * c.codes.size());
    card::decode_ct_adpcm(states, c.codes, out.data());
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.samples);
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].prediction, c.after[i].prediction) << "channel " << i;
        EXPECT_EQ(states[i].step, c.after[i].step) << "channel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CtAdpcmSteps, ::testing::ValuesIn(kCtStepCases));

// sox as the reference: it decodes the original card's ADPCM as its DSP
// did.  Its 16-bit output holds the 8-bit samples in the high byte.
class AdpcmAgainstSox : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without the tool reports
        // a skip, not a failure.
        if (!card_test::HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
    }

    // Turns the signed high byte back into an unsigned sample: 0x0700 gives 7 + 128 = 135, and
    // -32768 gives 0. If sox fails, the result is empty and the caller's comparison fails too,
    // with no access to an empty optional.
    std::vector<int> SoxDecode(const voc::Bytes& file) {
        std::optional<std::vector<std::int16_t>> decoded = card_test::SoxDecode(file, dir.path());
        EXPECT_TRUE(decoded) << "sox failed";
        std::vector<int> samples;
        for (std::int16_t value : decoded.value_or(std::vector<std::int16_t>{}))
            samples.push_back((value >> 8) + 128);
        return samples;
    }

    // What the card plays of the same chain, back in 8 bits.
    static std::vector<int> CardDecode(const voc::Bytes& blocks) {
        // The card's reader gets the bare blocks from offset 0, while sox needs the same blocks
        // wrapped in a file with its header.
        card::VoiceChain chain = card::read_voice_chain(std::as_bytes(std::span(blocks)), 0);
        std::vector<int> samples;
        for (std::int16_t sample : chain.samples) samples.push_back((sample >> 8) + 128);
        return samples;
    }

    corvane_test::TempDir dir;
};

TEST_P(AdpcmAgainstSox, RandomPayloadsDecodeSampleForSample) {
    const int packing = GetParam();
    // A fixed seed for each packing makes a failure repeat with the same bytes.
    std::mt19937 random(1000 + packing);
    for (std::size_t length : {2u, 3u, 100u, 4000u, 30000u}) {
        voc::Bytes payload(length);
        for (auto& byte : payload) byte = static_cast<std::uint8_t>(random());
        voc::Bytes blocks =
            voc::Voice(131, static_cast<std::uint8_t>(packing), payload) + voc::Terminator();
        std::vector<int> sox = SoxDecode(voc::File(blocks));
        std::vector<int> ours = CardDecode(blocks);
        // Equal sizes come first, as the loop below indexes both by one counter. It stops at the
        // first difference, since a wrong state would carry the error into the samples after it.
        ASSERT_EQ(ours.size(), sox.size()) << length << " bytes";
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], sox[i])
                << "sample " << i << " of " << length << " bytes, packing " << packing;
    }
}

// The continuation block brings bytes but no packing of its own. A decoder that began afresh
// there, taking the first of the 700 bytes as a new reference, would part from sox at that point.
TEST_P(AdpcmAgainstSox, ContinuationsCarryTheStateOnAsSoxDoes) {
    const int packing = GetParam();
    std::mt19937 random(2000 + packing);
    voc::Bytes first(500), second(700);
    for (auto& byte : first) byte = static_cast<std::uint8_t>(random());
    for (auto& byte : second) byte = static_cast<std::uint8_t>(random());
    voc::Bytes blocks = voc::Voice(131, static_cast<std::uint8_t>(packing), first) +
                        voc::Continuation(second) + voc::Terminator();
    EXPECT_EQ(CardDecode(blocks), SoxDecode(voc::File(blocks)));
}

INSTANTIATE_TEST_SUITE_P(Packings, AdpcmAgainstSox, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so 2.6 is spelled out.
                             return info.param == 1   ? std::string("FourBit")
                                    : info.param == 2 ? std::string("TwoPointSixBit")
                                                      : std::string("TwoBit");
                         });

// ffmpeg as the reference for type 9 format 0x200: no other decoder here
// plays it.  It decodes to signed 16 bits, as the card does.
class CtAdpcmAgainstFfmpeg : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (!card_test::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    }

    std::vector<int> FfmpegDecode(const voc::Bytes& file) {
        std::optional<std::vector<std::int16_t>> decoded = card_test::FfmpegDecode(file, dir.path());
        EXPECT_TRUE(decoded) << "ffmpeg failed";
        std::vector<std::int16_t> samples = decoded.value_or(std::vector<std::int16_t>{});
        return {samples.begin(), samples.end()};
    }

    // Keeps all 16 bits, unlike the sox fixture's version, because this format decodes to 16-bit
    // samples and low-byte differences count.
    static std::vector<int> CardDecode(const voc::Bytes& blocks) {
        card::VoiceChain chain = card::read_voice_chain(std::as_bytes(std::span(blocks)), 0);
        return {chain.samples.begin(), chain.samples.end()};
    }

    // Takes the generator by reference, so a second call goes on in the sequence and gives other
    // bytes.
    static voc::Bytes Random(std::mt19937& random, std::size_t length) {
        voc::Bytes bytes(length);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return bytes;
    }

    corvane_test::TempDir dir;
};

TEST_P(CtAdpcmAgainstFfmpeg, RandomPayloadsDecodeSampleForSample) {
    const int channels = GetParam();
    std::mt19937 random(3000 + channels);
    for (std::size_t length : {1u, 2u, 100u, 4000u, 30000u}) {
        voc::Bytes blocks =
            voc::Type9(11025, 4, static_cast<std::uint8_t>(channels), 0x200, Random(random, length)) +
            voc::Terminator();
        std::vector<int> ffmpeg = FfmpegDecode(voc::File(blocks));
        std::vector<int> ours = CardDecode(blocks);
        // This format has no reference byte at the front, so even a payload of one byte gives two
        // samples. Checking against the length as well catches an error that both decoders might
        // share.
        ASSERT_EQ(ours.size(), 2 * length) << length << " bytes";
        ASSERT_EQ(ours.size(), ffmpeg.size()) << length << " bytes";
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], ffmpeg[i])
                << "sample " << i << " of " << length << " bytes, " << channels << " channel(s)";
    }
}

TEST_P(CtAdpcmAgainstFfmpeg, ContinuationsCarryTheStateOnAsFfmpegDoes) {
    const int channels = GetParam();
    std::mt19937 random(4000 + channels);
    // Both decoders read these same blocks, so it does not matter which Random call runs first.
    voc::Bytes blocks =
        voc::Type9(8000, 4, static_cast<std::uint8_t>(channels), 0x200, Random(random, 500)) +
        voc::Continuation(Random(random, 700)) + voc::Terminator();
    std::vector<int> ours = CardDecode(blocks);
    // 500 + 700 bytes at two samples a byte make 2,400, in mono and in stereo alike.
    EXPECT_EQ(ours.size(), 2400u);
    EXPECT_EQ(ours, FfmpegDecode(voc::File(blocks)));
}

INSTANTIATE_TEST_SUITE_P(Channels, CtAdpcmAgainstFfmpeg, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("Mono") : std::string("Stereo");
                         });

}  // namespace
