// The card's block walker: what each block type makes of the chain, where
// the walk ends, and that it stays inside the span it was given.

#include "voice_chain.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "voc_blocks.h"
#include "walk_cases.h"

namespace {

using namespace voc;
using card::Piece;
using card::VoiceChain;

// The pieces in a line: "sound 8000/1 10" (rate, channels, frames; rates
// to 8 digits, so a fraction of a Hz shows),
// "silence 8000 100", "repeat 2 {" ... "}", "repeat forever {".
std::string Describe(const VoiceChain& chain) {
    std::ostringstream out;
    // Eight significant digits are enough to tell 21333.333 from a rounded 21333. Rates that need
    // more than eight digits before the point switch to exponent form, which the table's strings
    // must copy: 256,000,000 prints as 2.56e+08, while 1,000,000 still prints in full.
    out << std::setprecision(8);
    for (const Piece& piece : chain.pieces) {
        // The write position doubles as a "not the first piece" flag, so separators also fall next
        // to braces: "repeat 2 {, sound 8000/1 10, }". Expected strings need those commas.
        if (out.tellp() > 0) out << ", ";
        switch (piece.kind) {
            // A sound piece can cover several blocks, since neighbours that agree in rate and
            // channels are joined. Two 10-sample voices at 8000 Hz with a marker between them read
            // "sound 8000/1 20". Frames count one sample for each channel, so 8 bytes of 16-bit
            // stereo are 2 frames.
            case Piece::Kind::kSound:
                // The cast makes the channel count print as a number even if the field is a
                // byte-wide type, which a stream would write as a character.
                out << "sound " << piece.rate_hz << "/" << int(piece.channels) << " "
                    << piece.frames;
                break;
            // The rate printed may be that of the sound nearby, not the block's own. Silence(999,
            // 156) is 1000 samples at 10000 Hz, 0.1 s; after a sound at 8000 Hz it becomes 800
            // frames at 8000 Hz and reads "silence 8000 800".
            case Piece::Kind::kSilence:
                out << "silence " << piece.rate_hz << " " << piece.frames;
                break;
            // The number shown is the piece's stored count, not the number of plays:
            // RepeatStart(2) reads "repeat 2 {" and stands for three passes. The endless count is
            // tested first so that it shows as a word.
            case Piece::Kind::kRepeatStart:
                if (piece.repeats == card::kRepeatForever)
                    out << "repeat forever {";
                else
                    out << "repeat " << piece.repeats << " {";
                break;
            case Piece::Kind::kRepeatEnd:
                out << "}";
                break;
        }
    }
    return out.str();
}

// Turns the end into a word so that a failed comparison prints "malformed" and not a bare enum
// value. The switch has no default, which lets a compiler warn when an enumerator is added without
// a name here.
const char* EndName(VoiceChain::End end) {
    switch (end) {
        case VoiceChain::End::kTerminator:
            return "terminator";
        case VoiceChain::End::kMalformed:
            return "malformed";
        case VoiceChain::End::kSegmentEnd:
            return "segment end";
    }
    // Reached only by a value outside the enumerators named above; without it the function would
    // run off its end.
    return "?";
}

// Views the bytes in place, without copying them. Many tests pass a temporary, which dies at the
// end of the statement that calls this, and then read the chain's samples; the returned chain must
// therefore hold its own samples and not point into the input.
VoiceChain Walk(const Bytes& bytes, std::size_t offset = 0) {
    return card::read_voice_chain(std::as_bytes(std::span(bytes)), offset);
}

}  // namespace

// The table is shared: corvane-voc's tests run its cases through the tool.
namespace corvane_test {

using namespace voc;
using card::VoiceChain;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in WalkCase's own
// namespace. With it a failing case is shown by its name instead of a dump of the struct.
std::ostream& operator<<(std::ostream& os, const WalkCase& c) {
    return os << c.name;
}

// Time constants: 131 is 8000 Hz, 156 is 10000 Hz, 206 is 20000 Hz.
// Extended time constants: 49536 is 16000 Hz in all, 8000 a channel in
// stereo; 53536 is 21333 1/3 Hz; 53926 in stereo 11024.978 Hz a channel.
const WalkCase kWalkCases[] = {
    {"one voice block", Voice(131, 0, Ramp(10)) + Terminator(), "sound 8000/1 10",
     VoiceChain::End::kTerminator},
    {"a continuation carries the voice on",
     Voice(131, 0, Ramp(10)) + Continuation(Ramp(5)) + Terminator(), "sound 8000/1 15",
     VoiceChain::End::kTerminator},
    {"a continuation with no voice before it is skipped",
     Continuation(Ramp(5)) + Voice(156, 0, Ramp(3)) + Terminator(), "sound 10000/1 3",
     VoiceChain::End::kTerminator},
    {"silence is count + 1 samples", Silence(99, 131) + Terminator(), "silence 8000 100",
     VoiceChain::End::kTerminator},
    {"silence is counted at the rate of the sound around it",
     Voice(131, 0, Ramp(10)) + Silence(999, 156) + Terminator(),
     "sound 8000/1 10, silence 8000 800", VoiceChain::End::kTerminator},
    {"blocks of different rates keep their own",
     Voice(131, 0, Ramp(10)) + Silence(999, 156) + Voice(156, 0, Ramp(20)) + Terminator(),
     "sound 8000/1 10, silence 10000 1000, sound 10000/1 20", VoiceChain::End::kTerminator},
    {"markers and text are skipped",
     Voice(131, 0, Ramp(10)) + Marker(7) + Text("take 1") + Voice(131, 0, Ramp(10)) + Terminator(),
     "sound 8000/1 20", VoiceChain::End::kTerminator},
    {"a repeat plays count + 1 times",
     RepeatStart(2) + Voice(131, 0, Ramp(10)) + RepeatEnd() + Terminator(),
     "repeat 2 {, sound 8000/1 10, }", VoiceChain::End::kTerminator},
    {"0xFFFF repeats until stopped",
     Voice(131, 0, Ramp(4)) + RepeatStart(0xFFFF) + Silence(9, 131) + RepeatEnd() + Terminator(),
     "sound 8000/1 4, repeat forever {, silence 8000 10, }", VoiceChain::End::kTerminator},
    {"a repeat of count 0 plays once",
     RepeatStart(0) + Voice(131, 0, Ramp(10)) + RepeatEnd() + Terminator(), "sound 8000/1 10",
     VoiceChain::End::kTerminator},
    {"a runaway repeat with nothing to play is dropped",
     RepeatStart(0xFFFF) + Marker(1) + RepeatEnd() + Voice(131, 0, Ramp(3)) + Terminator(),
     "sound 8000/1 3", VoiceChain::End::kTerminator},
    {"a repeat start inside a loop takes its place",
     RepeatStart(1) + Voice(131, 0, Ramp(10)) + RepeatStart(2) + Voice(131, 0, Ramp(20)) +
         RepeatEnd() + Terminator(),
     "sound 8000/1 10, repeat 2 {, sound 8000/1 20, }", VoiceChain::End::kTerminator},
    {"a repeat end without a start is skipped",
     Voice(131, 0, Ramp(10)) + RepeatEnd() + Voice(131, 0, Ramp(20)) + Terminator(),
     "sound 8000/1 30", VoiceChain::End::kTerminator},
    {"a repeat start without an end plays once",
     RepeatStart(3) + Voice(131, 0, Ramp(10)) + Terminator(), "sound 8000/1 10",
     VoiceChain::End::kTerminator},
    {"an extended block sets rate and packing of the next voice block",
     Extended(53536, 0, false) + Voice(0, 3, Ramp(6)) + Terminator(), "sound 21333.333/1 6",
     VoiceChain::End::kTerminator},
    {"an extended rate is the exact fraction, a channel",
     Extended(53926, 0, true) + Voice(0, 0, Ramp(20)) + Terminator(), "sound 11024.978/2 10",
     VoiceChain::End::kTerminator},
    {"a time constant's rate is the exact fraction", Voice(166, 0, Ramp(3)) + Terminator(),
     "sound 11111.111/1 3", VoiceChain::End::kTerminator},
    {"an extended block in stereo halves the rate a channel",
     Extended(49536, 0, true) + Voice(131, 0, Ramp(20)) + Terminator(), "sound 8000/2 10",
     VoiceChain::End::kTerminator},
    {"an extended block serves one voice block only",
     Extended(49536, 0, true) + Voice(131, 0, Ramp(20)) + Voice(156, 0, Ramp(20)) + Terminator(),
     "sound 8000/2 10, sound 10000/1 20", VoiceChain::End::kTerminator},
    {"type 9: 16-bit stereo", Type9(44100, 16, 2, 4, Ramp(8)) + Terminator(), "sound 44100/2 2",
     VoiceChain::End::kTerminator},
    {"type 9: 8-bit unsigned, A-law and mu-law",
     Type9(11025, 8, 1, 0, Ramp(5)) + Type9(11025, 8, 1, 6, Ramp(5)) +
         Type9(11025, 8, 1, 7, Ramp(5)) + Terminator(),
     "sound 11025/1 15", VoiceChain::End::kTerminator},
    {"type 9: a partial frame is dropped", Type9(8000, 8, 2, 0, Ramp(7)) + Terminator(),
     "sound 8000/2 3", VoiceChain::End::kTerminator},
    {"type 9: a format the card lacks is skipped, with its continuations",
     Type9(8000, 4, 1, 0x300, Ramp(8)) + Continuation(Ramp(4)) + Voice(131, 0, Ramp(2)) +
         Terminator(),
     "sound 8000/1 2", VoiceChain::End::kTerminator},
    {"type 9 format 0x200: 4-bit ADPCM, two samples a byte, continued",
     Type9(8000, 4, 1, 0x200, Ramp(8)) + Continuation(Ramp(4)) + Terminator(), "sound 8000/1 24",
     VoiceChain::End::kTerminator},
    {"type 9 format 0x200 in stereo: a frame a byte", Type9(8000, 4, 2, 0x200, Ramp(8)) + Terminator(),
     "sound 8000/2 8", VoiceChain::End::kTerminator},
    {"type 9 at 0 Hz is malformed",
     Voice(131, 0, Ramp(3)) + Type9(0, 8, 1, 0, Ramp(8)) + Terminator(), "sound 8000/1 3",
     VoiceChain::End::kMalformed},
    {"type 9 with 3 channels is malformed", Type9(8000, 8, 3, 0, Ramp(9)) + Terminator(), "",
     VoiceChain::End::kMalformed},
    {"type 9 shorter than its header is malformed", Block(9, Ramp(11)) + Terminator(), "",
     VoiceChain::End::kMalformed},
    {"an unknown block type is malformed",
     Voice(131, 0, Ramp(3)) + Block(10, Ramp(4)) + Voice(131, 0, Ramp(3)), "sound 8000/1 3",
     VoiceChain::End::kMalformed},
    {"a voice block without its packing is malformed", Block(1, {131}) + Voice(131, 0, Ramp(3)), "",
     VoiceChain::End::kMalformed},
    {"a silence block too short is malformed", Block(3, {1, 0}) + Terminator(), "",
     VoiceChain::End::kMalformed},
    {"4-bit ADPCM: reference byte, then 2 samples a byte", Voice(131, 1, Ramp(6)) + Terminator(),
     "sound 8000/1 11", VoiceChain::End::kTerminator},
    {"2.6-bit ADPCM: 3 samples a byte", Voice(131, 2, Ramp(6)) + Terminator(), "sound 8000/1 16",
     VoiceChain::End::kTerminator},
    {"2-bit ADPCM: 4 samples a byte", Voice(131, 3, Ramp(6)) + Terminator(), "sound 8000/1 21",
     VoiceChain::End::kTerminator},
    {"ADPCM continuations have no reference byte",
     Voice(131, 1, Ramp(6)) + Continuation(Ramp(3)) + Terminator(), "sound 8000/1 17",
     VoiceChain::End::kTerminator},
    {"other packings play as 8-bit", Voice(131, 7, Ramp(6)) + Terminator(), "sound 8000/1 6",
     VoiceChain::End::kTerminator},
    // Every rate a block can state plays at that rate.
    {"time constant 255 is 1,000,000 Hz", Voice(255, 0, Ramp(3)) + Terminator(),
     "sound 1000000/1 3", VoiceChain::End::kTerminator},
    {"time constant 0 is 3,906.25 Hz", Voice(0, 0, Ramp(3)) + Terminator(), "sound 3906.25/1 3",
     VoiceChain::End::kTerminator},
    {"the highest extended time constant is 256,000,000 Hz",
     Extended(65535, 0, false) + Voice(0, 0, Ramp(3)) + Terminator(), "sound 2.56e+08/1 3",
     VoiceChain::End::kTerminator},
    {"type 9 at 600 Hz", Type9(600, 8, 1, 0, Ramp(6)) + Terminator(), "sound 600/1 6",
     VoiceChain::End::kTerminator},
    {"type 9 at 1 Hz", Type9(1, 8, 1, 0, Ramp(6)) + Terminator(), "sound 1/1 6",
     VoiceChain::End::kTerminator},
    {"type 9 at its highest rate", Type9(0xFFFFFFFF, 8, 1, 0, Ramp(6)) + Terminator(),
     "sound 4.2949673e+09/1 6", VoiceChain::End::kTerminator},
    {"silence at the highest rates keeps its own when counting it there overflows",
     Type9(0xFFFFFFFF, 8, 1, 0, Ramp(2)) + Silence(0xFFFF, 0) + Terminator(),
     "sound 4.2949673e+09/1 2, silence 3906.25 65536", VoiceChain::End::kTerminator},
    // Only the sound's length is bounded: 300 s.
    {"sound past 300 s ends the walk", Type9(1, 8, 1, 0, Ramp(301)) + Voice(131, 0, Ramp(3)),
     "sound 1/1 300", VoiceChain::End::kMalformed},
    {"a continuation crossing 300 s plays its part up to there",
     Type9(2, 8, 1, 0, Ramp(500)) + Continuation(Ramp(200)) + Terminator(), "sound 2/1 600",
     VoiceChain::End::kMalformed},
    {"300 s of sound at several rates is not too long",
     Type9(1, 8, 1, 0, Ramp(150)) + Type9(2, 8, 1, 0, Ramp(300)) + Terminator(),
     "sound 1/1 150, sound 2/1 300", VoiceChain::End::kTerminator},
    {"a chain without a terminator ends at the span's end", Voice(131, 0, Ramp(10)),
     "sound 8000/1 10", VoiceChain::End::kSegmentEnd},
};

// The table is a namespace-scope const and so has internal linkage; this function is how another
// source file reaches it. The span stays valid until the program's statics are destroyed. The
// chains are built during start-up, so a static initialiser in another file must not rely on them
// being ready.
std::span<const WalkCase> WalkCases() {
    return kWalkCases;
}

}  // namespace corvane_test

namespace {

using namespace voc;
using card::Piece;
using card::VoiceChain;
using corvane_test::kWalkCases;
using corvane_test::WalkCase;

class WalkTable : public ::testing::TestWithParam<WalkCase> {};

// Runs once for each table row. Both checks are EXPECTs, so a row that goes wrong in its pieces
// still reports where its walk ended, along with the walk's own reason.
TEST_P(WalkTable, MakesThesePieces) {
    const WalkCase& c = GetParam();
    VoiceChain chain = Walk(c.chain);
    EXPECT_EQ(Describe(chain), c.pieces);
    EXPECT_STREQ(EndName(chain.end), EndName(c.end)) << chain.end_reason;
}

// ValuesIn numbers the cases by their position in the table, so a row inserted in the middle
// changes the test names of all rows after it. Append rows if anything selects these tests by
// number.
INSTANTIATE_TEST_SUITE_P(Blocks, WalkTable, ::testing::ValuesIn(kWalkCases));

TEST(VoiceChainWalk, StartsAtTheOffsetGiven) {
    Bytes segment = Ramp(26, 0x30) + Voice(131, 0, Ramp(10)) + Terminator();
    VoiceChain chain = Walk(segment, 26);
    EXPECT_EQ(Describe(chain), "sound 8000/1 10");
    // The end offset counts from the start of the span, not from the offset passed in, and points
    // at the block that ended the walk: here 26 + 16 = 42, the terminator, which is the last of 43
    // bytes.
    EXPECT_EQ(chain.end_offset, segment.size() - 1);
}

TEST(VoiceChainWalk, ABlockCutOffByTheSpanPlaysItsPartInsideAndEndsThere) {
    // The block says 1000 samples; 40 of them lie inside the span.  The
    // bytes after the span are not part of it at all.
    Bytes segment = Voice(131, 0, Ramp(1000));
    // Keeps the 4-byte block header, the two field bytes (time constant and packing) and 40
    // samples. The length stored in the header is untouched and still claims the full block.
    segment.resize(6 + 40);
    VoiceChain chain = Walk(segment);
    EXPECT_EQ(Describe(chain), "sound 8000/1 40");
    EXPECT_EQ(chain.end, VoiceChain::End::kSegmentEnd);
    // The end is clamped to the span's 46 bytes; following the block's stated length would give
    // 1006.
    EXPECT_EQ(chain.end_offset, segment.size());
}

// Differs from the table's voice block without its packing, which is malformed because its own
// length is too short. Here the block's length is sound and the span runs out, so the end must be
// kSegmentEnd.
TEST(VoiceChainWalk, AHeaderCutOffByTheSpanEndsTheWalk) {
    for (std::size_t kept = 1; kept < 6; ++kept) {
        Bytes segment = Voice(131, 0, Ramp(4)) + Voice(131, 0, Ramp(4));
        // The first block takes 4 + 2 + 4 = 10 bytes. Keeping 1 to 3 more cuts the second block
        // inside its type and length, 4 leaves it without fields, and 5 leaves the time constant
        // but no packing.
        segment.resize(10 + kept);
        VoiceChain chain = Walk(segment);
        EXPECT_EQ(Describe(chain), "sound 8000/1 4") << kept << " bytes of the second header";
        EXPECT_EQ(chain.end, VoiceChain::End::kSegmentEnd) << kept;
    }
}

TEST(VoiceChainWalk, EightBitSamplesBecomeSixteenBitOnesExactly) {
    VoiceChain chain = Walk(Voice(131, 0, {0, 1, 127, 128, 129, 255}) + Terminator());
    // The conversion is (byte - 128) * 256, with no stretching to full scale: 0 gives -32768, 127
    // gives -256, and 255 gives 127 * 256 = 32512, not 32767.
    EXPECT_EQ(chain.samples, (std::vector<std::int16_t>{-32768, -32512, -256, 0, 256, 32512}));
}

TEST(VoiceChainWalk, SixteenBitSamplesAreLittleEndianSigned) {
    VoiceChain chain =
        Walk(Type9(8000, 16, 1, 4, {0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F}) + Terminator());
    // The byte pairs cover the order and the sign: 34 12 is 0x1234, 00 80 is 0x8000 and so -32768,
    // and FF 7F is 0x7FFF, the largest value.
    EXPECT_EQ(chain.samples, (std::vector<std::int16_t>{0x1234, -32768, 32767}));
}

TEST(VoiceChainWalk, CompandedSamplesDecodeToTheirLinearValues) {
    // Known G.711 points: A-law 0xD5 and 0x55 are the smallest steps either
    // side of 0, 0xAA and 0x2A the largest; mu-law 0xFF and 0x7F are 0, 0x80
    // and 0x00 the largest.
    VoiceChain alaw = Walk(Type9(8000, 8, 1, 6, {0xD5, 0x55, 0xAA, 0x2A}) + Terminator());
    // A-law has no code for zero, hence 8 and -8. For 0xAA, undoing the 0x55 mask gives 0xFF:
    // segment 7, step 15, so (15 * 16 + 8 + 256) * 64 = 32256.
    EXPECT_EQ(alaw.samples, (std::vector<std::int16_t>{8, -8, 32256, -32256}));
    VoiceChain mulaw = Walk(Type9(8000, 8, 1, 7, {0xFF, 0x7F, 0x80, 0x00}) + Terminator());
    // Mu-law has two codes for zero, which become the same integer. For 0x80 the inverted byte is
    // 0x7F, so (15 * 8 + 132) * 128 - 132 = 32124.
    EXPECT_EQ(mulaw.samples, (std::vector<std::int16_t>{0, 0, 32124, -32124}));
}

TEST(VoiceChainWalk, RepeatsArePairedWithTheirPartners) {
    VoiceChain chain = Walk(Voice(131, 0, Ramp(3)) + RepeatStart(4) + Voice(156, 0, Ramp(5)) +
                            Silence(1, 156) + RepeatEnd() + Voice(131, 0, Ramp(3)) + Terminator());
    // An ASSERT, because the checks below index into the pieces and would read out of bounds if
    // the walk had made fewer. The two 8000 Hz sounds stay apart since the loop lies between them.
    ASSERT_EQ(Describe(chain),
              "sound 8000/1 3, repeat 4 {, sound 10000/1 5, silence 10000 2, }, sound 8000/1 3");
    // A partner is an index into pieces, and each end of the loop holds the other's: the start is
    // piece 1, then sound and silence, and the end is piece 4. Code that adds or drops pieces has
    // to keep these indices in step.
    EXPECT_EQ(chain.pieces[1].partner, 4u);
    EXPECT_EQ(chain.pieces[4].partner, 1u);
    EXPECT_EQ(chain.min_rate_hz, 8000u);
    EXPECT_EQ(chain.max_rate_hz, 10000u);
    EXPECT_FALSE(chain.single_rate());
}

TEST(VoiceChainWalk, MonoAndStereoPiecesMakeAStereoChain) {
    // The extended block overrides the time constant of the voice after it. 49536 gives
    // 256,000,000 / (65536 - 49536) = 16000 Hz, or 8000 a channel in stereo; the voice's own 0
    // would have meant 3906.25 Hz.
    VoiceChain chain = Walk(Voice(131, 0, Ramp(4)) + Extended(49536, 0, true) +
                            Voice(0, 0, Ramp(4)) + Terminator());
    // Equal rates do not join these two, because their channel counts differ. The second voice's 4
    // bytes make 2 stereo frames.
    EXPECT_EQ(Describe(chain), "sound 8000/1 4, sound 8000/2 2");
    EXPECT_EQ(chain.channels, 2);
    // single_rate() looks at rates and not at channels, so a mix of mono and stereo at 8000 Hz
    // still counts as one rate.
    EXPECT_TRUE(chain.single_rate());
}

TEST(VoiceChainWalk, SoundAtOneRateTooManyEndsTheWalk) {
    Bytes chain;
    // Each time constant gives a different rate, so this uses up the allowance exactly. The
    // constants must fit in a byte, which holds while kMaxSoundRates is at most 156.
    for (std::uint8_t i = 0; i < card::kMaxSoundRates; ++i)
        chain = chain + Voice(100 + i, 0, Ramp(2));
    // A rate already in use plays on; silence at any rate too.
    chain = chain + Voice(100, 0, Ramp(3)) + Silence(9, 30);
    // Time constant 99 brings in the one new rate too many. The voice after it uses a known rate,
    // and would add another piece if the walk skipped the offending block instead of stopping
    // there.
    VoiceChain full = Walk(chain + Voice(99, 0, Ramp(2)) + Voice(100, 0, Ramp(2)) + Terminator());
    // One piece for each rate, plus the repeated first rate, which cannot join its neighbour of
    // another rate, plus the silence.
    EXPECT_EQ(full.pieces.size(), card::kMaxSoundRates + 2);
    EXPECT_EQ(full.pieces.back().kind, Piece::Kind::kSilence);
    EXPECT_EQ(full.end, VoiceChain::End::kMalformed);
}

TEST(VoiceChainWalk, AnEmptyOrZeroChainHasNothingToPlay) {
    EXPECT_EQ(Describe(Walk(Terminator())), "");
    EXPECT_EQ(Describe(Walk({})), "");
    EXPECT_EQ(Walk({}).end, VoiceChain::End::kSegmentEnd);
    // The offset lies beyond the one-byte chain, so the walk has to compare it with the span's
    // size before it reads a type.
    EXPECT_EQ(Describe(Walk(Terminator(), 5)), "");
}

TEST(VoiceChainWalk, HostileChainsStayInsideTheSpan) {
    // Random bytes as a chain, from many offsets: whatever they say, the
    // walk ends inside the span and keeps no more samples than its bytes can
    // hold.  (A read past the span's vector is what AddressSanitizer builds
    // catch here.)
    std::uint32_t state = 12345;
    // The seed is fixed, so a failing round can be reproduced by its number. The multiplication
    // wraps at 32 bits, which is well defined for unsigned values.
    for (int round = 0; round < 200; ++round) {
        Bytes segment(300);
        for (auto& byte : segment) {
            state = state * 1103515245u + 12345u;
            // Takes the middle bits, as the low bits of such a generator repeat after short
            // cycles. The choice below uses bit 8, which is not part of this byte.
            byte = static_cast<std::uint8_t>(state >> 16);
            // Favour the known block types so the walk goes somewhere.
            if (byte > 16 && (state & 0x100)) byte %= 10;
        }
        VoiceChain chain = Walk(segment, round % 50);
        // The densest packing, 2-bit ADPCM, gives 4 samples a byte, so 300 bytes allow at most
        // 1200. Silence must stay a mere frame count: one 7-byte block can ask for 65536 frames,
        // which would break this bound if they were stored as samples.
        EXPECT_LE(chain.samples.size(), 4 * segment.size()) << round;
        EXPECT_LE(chain.end_offset, segment.size()) << round;
    }
}

}  // namespace

namespace {

// The listing's view of the walk: one report a block read, with what the
// walk made of it.
TEST(VoiceChainWalk, TellsWhatItMadeOfEachBlock) {
    // The offsets expected below follow from the sizes of these blocks, so a change here shifts
    // every later row. The voice is 4 + 2 + 10 = 16 bytes and the continuation 4 + 5 = 9, which
    // puts the repeat end at 25.
    Bytes chain = Voice(131, 0, Ramp(10)) + Continuation(Ramp(5)) + RepeatEnd() + Silence(99, 156) +
                  RepeatStart(3) + Marker(1) + RepeatEnd() + Extended(49536, 1, true) +
                  Voice(0, 1, Ramp(6)) + Type9(8000, 4, 1, 0x300, Ramp(8)) + Continuation(Ramp(4)) +
                  Block(10, Ramp(2));
    std::vector<card::BlockReport> reports;
    card::BlockObserver keep = [&](const card::BlockReport& r) { reports.push_back(r); };
    VoiceChain walked = card::read_voice_chain(std::as_bytes(std::span(chain)), 0, keep);
    EXPECT_EQ(Describe(walked), Describe(Walk(chain))) << "the observer changes nothing";
    // An ASSERT, because the loop below runs over the reports and indexes the expected rows with
    // the same counter; an extra report would read past them.
    ASSERT_EQ(reports.size(), 11u) << "the unknown block ends the walk unreported";
    struct Want {
        std::size_t offset;
        std::uint8_t type;
        std::uint32_t frames;
        double rate_hz;
        int channels;
        std::string coding, note;
    };
    // Reports describe a block as it states itself: the silence shows its own 10000 Hz. The
    // dropped loop is noted at its end, offset 48, while its start at 36 carries no note. The
    // continuation at 96 has nothing to carry on because the format before it was skipped.
    const Want want[] = {
        {0, 1, 10, 8000, 1, "8-bit unsigned", ""},
        {16, 2, 5, 8000, 1, "8-bit unsigned", ""},
        {25, 7, 0, 0, 0, "", "skipped: no repeat start before it"},
        {29, 3, 100, 10000, 0, "", ""},
        {36, 6, 0, 0, 0, "", ""},
        {42, 4, 0, 0, 0, "", ""},
        {48, 7, 0, 0, 0, "", "dropped: the loop holds nothing to play"},
        {52, 8, 0, 8000, 2, "", ""},
        {60, 1, 5, 8000, 2, "4-bit ADPCM", ""},
        {72, 9, 0, 0, 0, "", "skipped: a format the card does not play"},
        {96, 2, 0, 0, 0, "", "skipped: no voice before it to carry on"},
    };
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const card::BlockReport& r = reports[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.offset, want[i].offset);
        EXPECT_EQ(r.type, want[i].type);
        // A block's length leaves out its 4-byte header, so length + 4 must reach exactly to the
        // next report. The last one is measured against 104, where the unreported unknown block
        // begins: 96 + 4 + 4.
        EXPECT_EQ(r.length + 4, (i + 1 < reports.size() ? reports[i + 1].offset : 104) - r.offset);
        EXPECT_EQ(r.frames, want[i].frames);
        // Exact comparison of doubles works since the rates in this chain are whole numbers; a
        // fractional rate would need a tolerance.
        EXPECT_EQ(r.rate_hz, want[i].rate_hz);
        EXPECT_EQ(r.channels, want[i].channels);
        EXPECT_EQ(r.coding, want[i].coding);
        EXPECT_EQ(r.note, want[i].note);
        EXPECT_FALSE(r.cut);
    }
    // The walk stops at the first byte of the unknown block, not after it.
    EXPECT_EQ(walked.end_offset, 104u);
}

TEST(VoiceChainWalk, TellsOfABlockCutOffByTheSpan) {
    Bytes segment = Voice(131, 0, Ramp(1000));
    segment.resize(6 + 40);
    std::vector<card::BlockReport> reports;
    card::BlockObserver keep = [&](const card::BlockReport& r) { reports.push_back(r); };
    card::read_voice_chain(std::as_bytes(std::span(segment)), 0, keep);
    // Guards the reads of reports[0] below, and shows that a cut block is still reported, once.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].cut);
    // The length stays what the block claims, 2 field bytes + 1000 samples, while inside counts
    // what the span holds of it after the header: 46 - 4 = 42. Taking away the 2 fields leaves the
    // 40 frames.
    EXPECT_EQ(reports[0].length, 1002u);
    EXPECT_EQ(reports[0].inside, 42u);
    EXPECT_EQ(reports[0].data.size(), 2u) << "its fields: time constant and packing";
    EXPECT_EQ(reports[0].frames, 40u);
}

}  // namespace
