// The card's ADPCM decoders: their steps by hand, and sample for sample
// what sox decodes from the same files.

#include "adpcm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "test_support.h"
#include "voc_blocks.h"
#include "voice_chain.h"

namespace {

using card::AdpcmBits;
using card::AdpcmState;

std::vector<int> Decode(AdpcmBits bits, AdpcmState& state, const std::vector<std::uint8_t>& codes) {
    std::vector<std::uint8_t> out(codes.size() * card::adpcm_samples_per_byte(bits));
    card::decode_adpcm(bits, state, codes, out.data());
    return {out.begin(), out.end()};
}

struct StepCase {
    const char* name;
    AdpcmBits bits;
    AdpcmState start;
    std::vector<std::uint8_t> codes;
    std::vector<int> samples;
    int step_after;
};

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

TEST_P(AdpcmSteps, DecodeAsWorkedOut) {
    const StepCase& c = GetParam();
    AdpcmState state = c.start;
    EXPECT_EQ(Decode(c.bits, state, c.codes), c.samples);
    EXPECT_EQ(state.step, c.step_after);
    EXPECT_EQ(state.reference, c.samples.back());
}

INSTANTIATE_TEST_SUITE_P(Codes, AdpcmSteps, ::testing::ValuesIn(kStepCases));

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

// sox as the reference: it decodes the original card's ADPCM as its DSP
// did.  Its 16-bit output holds the 8-bit samples in the high byte.
class AdpcmAgainstSox : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (std::system("command -v sox >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "sox is not installed";
    }

    std::vector<int> SoxDecode(const voc::Bytes& file) {
        corvane_test::write_file(dir.path() / "f.voc", file);
        std::string command = "sox -D '" + (dir.path() / "f.voc").string() + "' -t s16 '" +
                              (dir.path() / "out.raw").string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<unsigned char> raw = corvane_test::read_file(dir.path() / "out.raw");
        std::vector<int> samples;
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
            auto value = static_cast<std::int16_t>(raw[i] | raw[i + 1] << 8);
            samples.push_back((value >> 8) + 128);
        }
        return samples;
    }

    // What the card plays of the same chain, back in 8 bits.
    static std::vector<int> CardDecode(const voc::Bytes& blocks) {
        card::VoiceChain chain = card::read_voice_chain(std::as_bytes(std::span(blocks)), 0);
        std::vector<int> samples;
        for (std::int16_t sample : chain.samples) samples.push_back((sample >> 8) + 128);
        return samples;
    }

    corvane_test::TempDir dir;
};

TEST_P(AdpcmAgainstSox, RandomPayloadsDecodeSampleForSample) {
    const int packing = GetParam();
    std::mt19937 random(1000 + packing);
    for (std::size_t length : {2u, 3u, 100u, 4000u, 30000u}) {
        voc::Bytes payload(length);
        for (auto& byte : payload) byte = static_cast<std::uint8_t>(random());
        voc::Bytes blocks =
            voc::Voice(131, static_cast<std::uint8_t>(packing), payload) + voc::Terminator();
        std::vector<int> sox = SoxDecode(voc::File(blocks));
        std::vector<int> ours = CardDecode(blocks);
        ASSERT_EQ(ours.size(), sox.size()) << length << " bytes";
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], sox[i])
                << "sample " << i << " of " << length << " bytes, packing " << packing;
    }
}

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
                             return info.param == 1   ? std::string("FourBit")
                                    : info.param == 2 ? std::string("TwoPointSixBit")
                                                      : std::string("TwoBit");
                         });

}  // namespace
