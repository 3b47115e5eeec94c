// The voice image: rate conversions, SetPointers for ".SND" and ".VOC"
// images, and RecordData.

#include <gtest/gtest.h>

#include <cstring>

#include "app/reset.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "state/shared.h"
#include "voice/voice_image.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Files are built from parts: a + b is b appended to a.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A VOC file's bytes: the standard header with the given version and check
// word, then the blocks as given.
Bytes VocFile(WORD version, WORD id, const Bytes& blocks, const char* descr = "Creative Voice File\x1A") {
    // The 26 bytes are 20 of description and three words stored low byte first: data offset,
    // version and check word. The copy takes exactly 20 bytes, so a caller's descr must supply
    // that many, its closing 0x1A included.
    Bytes file(26);
    std::memcpy(file.data(), descr, 20);
    file[20] = 26, file[21] = 0;
    file[22] = LOBYTE(version), file[23] = HIBYTE(version);
    file[24] = LOBYTE(id), file[25] = HIBYTE(id);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

// A voice block (type 1) with the given time constant, packing and samples.
Bytes VoiceBlock(BYTE tc, BYTE packing, const Bytes& samples) {
    // The block length also counts the time constant and packing bytes, so three samples give 5.
    // It is stored as three bytes, low byte first, right after the type.
    std::size_t length = samples.size() + 2;
    Bytes block = {1, static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                   static_cast<unsigned char>(length >> 16), tc, packing};
    block.insert(block.end(), samples.begin(), samples.end());
    return block;
}

// The code under test works on global state, so SetUp and TearDown bring that state and the DOS
// memory to a known point around each test. The host is a member and thus new for each test, but
// its list of message boxes grows through a test, which is why tests that loop compare against a
// count taken beforehand.
class VoiceImage : public ::testing::Test {
protected:
    void SetUp() override {
        dos::reset();
        // Bad far accesses must surface as dos::FaultError, because several tests below expect
        // that exception or assert its absence.
        dos::throw_on_fault();
        ResetSharedState();
        hWnd = 0x0123;  // message boxes name it as their owner
    }
    void TearDown() override {
        // The image may already be gone here: some tests unlock and free it themselves, and a
        // rejected header leaves no block behind. The lock count tells whether an unlock is still
        // owed.
        if (dos::lock_count(wDataSelector) > 0) UnlockSegment(hDosMemoryData);
        dos::reset();
    }

    // Reads the bytes into a fresh image as the loader does: ".VOC" at
    // offset 0 in a block of their length, ".SND" at offset 32 in a block
    // 33 bytes longer.
    void Load(const Bytes& file, bool voc) {
        bVocFile = voc ? 1 : 0;
        lFileLength = static_cast<LONG>(file.size());
        // The 33 extra bytes of a ".SND" are the 32 bytes of header in front of the samples and
        // one terminator behind them. A ".VOC" brings both in its own bytes.
        dwDosMemoryData = GlobalDosAlloc(static_cast<DWORD>(file.size() + (voc ? 0 : 33)));
        ASSERT_NE(dwDosMemoryData, 0u);
        wDataSelector = LOWORD(dwDosMemoryData);
        hDosMemoryData = LockSegment(wDataSelector);
        lpVoiceData = MAKELP<char>(wDataSelector, 0);
        // An empty file has nothing to copy, and its vector's data() may be null, so the copy is
        // skipped.
        if (!file.empty()) _fmemcpy(lpVoiceData + (voc ? 0 : 32), file.data(), file.size());
    }
    BYTE Byte(WORD offset) const { return MAKELP<BYTE>(wDataSelector, offset)[0]; }
    Bytes ImageBytes(WORD from, WORD count) const {
        Bytes bytes(count);
        // Reads through the selector and not through lpVoiceData or bpDataBytes, so the bytes
        // checked do not depend on the pointers the code under test sets.
        _fmemcpy(bytes.data(), MAKELP<char>(wDataSelector, from), count);
        return bytes;
    }

    platform::HeadlessHost host;
};

// Does the same as the fixture's ImageBytes from offset 0, but for a block the test allocated
// itself and that wDataSelector does not name.
Bytes ImageBytesOf(WORD selector, WORD count) {
    Bytes bytes(count);
    _fmemcpy(bytes.data(), MAKELP<char>(selector, 0), count);
    return bytes;
}

// Builds the 32 bytes expected ahead of raw samples: the 26-byte file header, then a type 1 block
// header with time constant 131 (8000 Hz) and packing 0. For 1000 samples the length is 1002, or
// 0x03EA, stored as EA 03 00.
Bytes SyntheticHeader(std::size_t samples) {
    Bytes h(26);
    std::memcpy(h.data(), "Creative Voice File", 19);
    h[19] = 0x1A, h[20] = 26, h[21] = 0, h[22] = 0x0A, h[23] = 0x01, h[24] = 0x29, h[25] = 0x11;
    std::size_t length = samples + 2;
    Bytes block = {1, static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                   static_cast<unsigned char>(length >> 16), 131, 0};
    h.insert(h.end(), block.begin(), block.end());
    return h;
}

TEST(RateConversion, TableOfRatesAndTimeConstants) {
    // The expected values follow 256 - 1000000 / rate with the division truncated. For 11025 that
    // is 1000000 / 11025 = 90, so 166, and going back 1000000 / 90 = 11111. The trip therefore
    // need not return the rate it began with.
    struct {
        LONG rate;
        BYTE tc;
        LONG read_back;
    } cases[] = {{3906, 0, 3906}, {8000, 131, 8000}, {11025, 166, 11111}, {12000, 173, 12048}, {22222, 211, 22222}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimeConstantFromRate(c.rate), c.tc) << "rate " << c.rate;
        EXPECT_EQ(RateFromTimeConstant(TimeConstantFromRate(c.rate)), c.read_back) << "rate " << c.rate;
    }
    // The ends of the byte's range: 0 divides 1000000 by 256, and 255 divides it by 1.
    EXPECT_EQ(RateFromTimeConstant(0), 3906);
    EXPECT_EQ(RateFromTimeConstant(255), 1000000);
    EXPECT_EQ(TimeConstantFromRate(1000000), 255);
}

TEST_F(VoiceImage, EmptySndBecomesA33ByteImage) {
    // Values other than the defaults, so that 8000 and 0 afterwards prove that SetPointers set
    // them for a ".SND".
    lSamplingRate = 11111;
    bPackingFormat = 3;
    Load({}, false);
    ASSERT_EQ(SetPointers(), 1);
    EXPECT_EQ(ImageBytes(0, 32), SyntheticHeader(0));
    EXPECT_EQ(Byte(32), 0);  // the terminator, the last byte of the block
    EXPECT_EQ(lFileLength, 33);
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(bPackingFormat, 0);
    // With no samples the data pointer falls on the terminator itself, at offset 32.
    EXPECT_EQ(bpDataBytes.offset(), 32);
    EXPECT_EQ(spDataBlockHeader.offset(), 26);
    EXPECT_EQ(bDataFileLoaded, 0);  // left for the caller
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(VoiceImage, SndSamplesAreWrappedInHeaderAndTerminator) {
    Bytes samples(1000);
    // The samples run from 1 to 200 and are not 0, so a terminator written too early would show as
    // a changed sample.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned char>(1 + i % 200);
    Load(samples, false);
    ASSERT_EQ(SetPointers(), 1);
    EXPECT_EQ(ImageBytes(0, 32), SyntheticHeader(1000));
    EXPECT_EQ(static_cast<WORD>(spDataBlockHeader->LoBlkLength), 1002);
    EXPECT_EQ(ImageBytes(32, 1000), samples);
    EXPECT_EQ(Byte(1032), 0);
    EXPECT_EQ(lFileLength, 1033);
    EXPECT_EQ(static_cast<BYTE>(bpDataBytes[0]), samples[0]);
}

TEST_F(VoiceImage, LargestSndEndsWithTheTerminatorAtOffset65535) {
    // 65503 samples and 33 more bytes make 65536, all that a 16-bit offset can reach. The file
    // length no longer fits a WORD here, while the block length, 65503 + 2 = 65505, still does.
    Load(Bytes(65503, 0x80), false);
    ASSERT_EQ(SetPointers(), 1);
    EXPECT_EQ(Byte(65535), 0);
    EXPECT_EQ(lFileLength, 65536);
    EXPECT_EQ(static_cast<WORD>(spDataBlockHeader->LoBlkLength), 65505);
}

TEST_F(VoiceImage, VocHeaderCheckWord) {
    // The check word that matches is the complement of the version plus 0x1234, kept to 16 bits.
    // For 0x010A that is 0xFEF5 + 0x1234 = 0x11129, cut to 0x1129. Version 0xFFFF has complement 0
    // and so gives 0x1234 itself.
    struct {
        WORD version, id;
        bool accepted;
    } cases[] = {{0x010A, 0x1129, true}, {0x010A, 0x1128, false}, {0x0114, 0x111F, true},
                 {0x0100, 0x1133, true}, {0x0100, 0x1129, false}, {0xFFFF, 0x1234, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << std::hex << c.version << " id " << c.id);
        // Each case must start from the default rate. Otherwise the 11111 of an accepted file
        // would still stand when a later rejected one is checked for 8000.
        ResetSharedState();
        host.answer_message_boxes({});
        std::size_t boxes = host.message_boxes().size();
        Load(VocFile(c.version, c.id, VoiceBlock(166, 1, {10, 20, 30}) + Bytes{0}), true);
        EXPECT_EQ(SetPointers(), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(host.message_boxes().size(), boxes);
            EXPECT_EQ(lSamplingRate, 11111);
            EXPECT_EQ(bPackingFormat, 1);
            EXPECT_EQ(bpDataBytes.offset(), 32);
            EXPECT_EQ(lFileLength, 26 + 9 + 1);  // a ".VOC" keeps its length
            // An accepted image stays allocated and locked, so the test releases it before the
            // next Load overwrites the selector. A rejected one has already been released by
            // SetPointers.
            UnlockSegment(hDosMemoryData);
            GlobalDosFree(wDataSelector);
        } else {
            ASSERT_EQ(host.message_boxes().size(), boxes + 1);
            const auto& box = host.message_boxes().back();
            EXPECT_EQ(box.text, "Bad file header block!");
            EXPECT_EQ(box.caption, "Corvane Error");
            EXPECT_EQ(box.flags, 0x30u);
            EXPECT_EQ(box.owner, hWnd);
            // The file's time constant 166 would have given 11111, so 8000 shows that a rejected
            // header leaves the rate alone.
            EXPECT_EQ(lSamplingRate, 8000);
        }
        EXPECT_EQ(dos::block_count(), 0u) << "the block is released either way here";
        EXPECT_EQ(bDataFileLoaded, 0);
    }
}

TEST_F(VoiceImage, SignatureIsNotExamined) {
    // The replacement text is also 20 bytes long, and the version and check word agree, so the
    // description is the one thing wrong with this file.
    Load(VocFile(0x010A, 0x1129, VoiceBlock(131, 0, {1, 2}) + Bytes{0}, "Not a voice file at\x1A"), true);
    EXPECT_EQ(SetPointers(), 1);
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(VoiceImage, FirstBlockOfAnotherTypeKeepsRateAndFormat) {
    // Neither value matches the voice block further on, which would give 8000 and 0. If they
    // survive, SetPointers looked at the first block and did not search on for a voice block.
    lSamplingRate = 12048;
    bPackingFormat = 2;
    // An extended block (type 8) ahead of the voice block.
    Bytes extended = {8, 4, 0, 0, 0x12, 0x34, 0, 0};
    Load(VocFile(0x010A, 0x1129, extended + VoiceBlock(131, 0, {1, 2}) + Bytes{0}), true);
    ASSERT_EQ(SetPointers(), 1);
    EXPECT_EQ(spDataBlockHeader.offset(), 26);
    EXPECT_EQ(static_cast<BYTE>(spDataBlockHeader->BlkType), 8);
    EXPECT_EQ(lSamplingRate, 12048);
    EXPECT_EQ(bPackingFormat, 2);
    EXPECT_FALSE(bpDataBytes);  // never set for this image
}

TEST_F(VoiceImage, DataOffsetIsUsedAsGiven) {
    Bytes file = VocFile(0x010A, 0x1129, Bytes(10, 0xEE) + VoiceBlock(0, 4, {9}) + Bytes{0});
    // Sets the low byte of the data offset; the high byte is already 0. The block then starts at
    // 26 + 10 = 36, and its samples six bytes later at 42.
    file[20] = 36;  // the first block after ten bytes of padding
    Load(file, true);
    ASSERT_EQ(SetPointers(), 1);
    EXPECT_EQ(spDataBlockHeader.offset(), 36);
    EXPECT_EQ(bpDataBytes.offset(), 42);
    EXPECT_EQ(lSamplingRate, 3906);
    EXPECT_EQ(bPackingFormat, 4);
}

TEST_F(VoiceImage, TruncatedAndHostileHeadersAreRejectedWithoutStrayReads) {
    // The whole file is 36 bytes: 26 of header, 6 of block header, 3 samples and the terminator.
    Bytes good = VocFile(0x010A, 0x1129, VoiceBlock(131, 0, {1, 2, 3}) + Bytes{0});
    // Cuts the good file to the given length, or pads it with zeros when that is longer, and
    // patches the data offset if both of its bytes are still there.
    auto with_offset = [&](WORD offset, std::size_t length) {
        Bytes f = good;
        f.resize(length);
        if (length > 21) f[20] = LOBYTE(offset), f[21] = HIBYTE(offset);
        return f;
    };
    // The cases sit on either side of each limit. A voice block at 26 needs six bytes, so 32 bytes
    // pass and 31 do not. A terminator needs its type byte alone, so 27 bytes pass, yet an
    // extended block of the same size fails. Offset 0xFFFA is the trap for 16-bit sums: 0xFFFA + 6
    // wraps to 0 and would look as if it were inside the file.
    struct {
        const char* what;
        Bytes file;
        bool accepted;
    } cases[] = {
        {"empty file", {}, false},
        {"ten bytes", Bytes(good.begin(), good.begin() + 10), false},
        {"header less one byte", Bytes(good.begin(), good.begin() + 25), false},
        {"header only", Bytes(good.begin(), good.begin() + 26), false},
        {"offset at the end", with_offset(35, 35), false},
        {"offset far past the end", with_offset(0xFFFF, 36), false},
        {"offset 0xFFFA in a short file", with_offset(0xFFFA, 40), false},
        {"voice block cut inside its header", with_offset(26, 31), false},
        {"voice block header whole, no samples", with_offset(26, 32), true},
        {"extended block cut after its type", with_offset(26, 27) + Bytes{}, false},
        {"terminator alone", VocFile(0x010A, 0x1129, {0}), true},
        {"offset into the header itself", with_offset(3, 36), true},
    };
    // Turns the type of the "extended block cut after its type" case from 1 into 8. The index
    // counts on the order of the table, so a case inserted before that one must move it.
    cases[9].file[26] = 8;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        std::size_t boxes = host.message_boxes().size();
        Load(c.file, true);
        int result = 0;
        // A read beyond the block would throw FaultError, so this also checks that the limits are
        // tested before the bytes are read.
        ASSERT_NO_THROW(result = SetPointers());
        EXPECT_EQ(result, c.accepted ? 1 : 0);
        EXPECT_EQ(host.message_boxes().size(), boxes + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(host.message_boxes().back().text, "Bad file header block!");
        } else {
            UnlockSegment(hDosMemoryData);
            GlobalDosFree(wDataSelector);
        }
        EXPECT_EQ(dos::block_count(), 0u);
    }
}

TEST_F(VoiceImage, RecordDataPreparesA65535ByteImage) {
    lSamplingRate = 8000;
    bPackingFormat = 0;
    ASSERT_EQ(RecordData(), 1);
    EXPECT_EQ(dos::block_size(wDataSelector), 65535u);
    EXPECT_EQ(dos::lock_count(wDataSelector), 1);
    Bytes expected = SyntheticHeader(0);
    // 65511 is 0xFFE7, stored as E7 FF. It is the 65509 of lFileLength plus the time constant and
    // packing bytes.
    expected[27] = 0xE7, expected[28] = 0xFF, expected[29] = 0;  // LoBlkLength 65511, HiBlkLength 0
    EXPECT_EQ(ImageBytes(0, 32), expected);
    EXPECT_EQ(lFileLength, 65509);
    EXPECT_EQ(bpDataBytes.offset(), 32);
    EXPECT_EQ(lpVoiceData.offset(), 0);
    EXPECT_EQ(spDataBlockHeader.offset(), 26);
    EXPECT_EQ(bDataFileLoaded, 0);
    EXPECT_EQ(host.message_boxes().size(), 0u);
    // The last sample the block holds is number 65502, at offset 65534.
    EXPECT_NO_THROW((void)static_cast<BYTE>(bpDataBytes[65502]));
    // Sample 65503 would lie at offset 32 + 65503 = 65535, one past the last byte of a 65535-byte
    // block.
    EXPECT_THROW((void)static_cast<BYTE>(bpDataBytes[65503]), dos::FaultError);
}

TEST_F(VoiceImage, RecordDataTakesRateAndPacking) {
    lSamplingRate = 11025;
    bPackingFormat = 7;
    ASSERT_EQ(RecordData(), 1);
    // 11025 Hz becomes 166, which reads back as 11111. The rate below must still be 11025, so the
    // rounded value has not been written back.
    EXPECT_EQ(static_cast<BYTE>(spDataBlockHeader->sr), 166);
    EXPECT_EQ(static_cast<BYTE>(spDataBlockHeader->DataAttr1), 7);
    EXPECT_EQ(lSamplingRate, 11025);  // unchanged until the recording stops
}

TEST_F(VoiceImage, RecordDataWithoutDosMemory) {
    // A loaded image has to exist first, so that the test can show it outlives the failed
    // recording.
    Load(Bytes(100, 1), false);
    ASSERT_EQ(SetPointers(), 1);
    FarPtr<BYTE> before = bpDataBytes;
    // Cleared so that 65509 afterwards shows that RecordData sets the length even when the
    // allocation fails.
    lFileLength = 0;
    // Leaves 1024 bytes to allocate, far below the 65535 that RecordData asks for.
    dos::set_allocation_limit(dos::allocated_bytes() + 1024);
    EXPECT_EQ(RecordData(), 0);
    EXPECT_EQ(lFileLength, 65509);
    ASSERT_EQ(host.message_boxes().size(), 1u);
    const auto& box = host.message_boxes()[0];
    EXPECT_EQ(box.text, "No DOS memory available!");
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.flags, 0x10u);
    EXPECT_EQ(box.owner, hWnd);
    EXPECT_EQ(dos::block_count(), 1u);  // nothing new allocated
    EXPECT_TRUE(bpDataBytes == before);
}

// The records' fields through far pointers: each lands at its offset in
// the file's layout, little-endian, and touches no byte beside it.  The
// records sit at an even and at an odd offset of the block, so 16-bit
// fields are taken both atomically and byte-wise.
struct FieldCase {
    const char* name;
    WORD offset_bytes;  // in the record, as the file lays it out
    WORD size_bytes;
    // Both sizes of field go through a WORD; a byte field takes the low byte. Plain function
    // pointers are enough, since the lambdas in the table capture nothing.
    void (*write)(FarPtr<char> record, WORD value);
    WORD (*read)(FarPtr<char> record);
};

// Takes the size from the record's declaration but the offset from the table, so a field that
// moves in the record fails the test. The name becomes "RECORD::FIELD", the text by which the
// fault test looks up its cases.
#define FIELD_CASE(RECORD, FIELD, OFFSET)                                                          \
    FieldCase {                                                                                    \
        #RECORD "::" #FIELD, OFFSET, sizeof(RECORD::FIELD),                                        \
            [](FarPtr<char> r, WORD v) { r.as<RECORD>()->FIELD = static_cast<decltype(RECORD::FIELD)>(v); }, \
            [](FarPtr<char> r) -> WORD { return r.as<RECORD>()->FIELD; }                           \
    }

// Element 18 of FileDescr is written out by hand because it is an array element. It lies directly
// before HeaderLength at 19, so the two together check that border.
const FieldCase kFieldCases[] = {
    FIELD_CASE(VFHEADER, HeaderLength, 19),
    FIELD_CASE(VFHEADER, DataOffset, 20),
    FIELD_CASE(VFHEADER, FileVersion, 22),
    FIELD_CASE(VFHEADER, FileID, 24),
    {"VFHEADER::FileDescr[18]", 18, 1,
     [](FarPtr<char> r, WORD v) { r.as<VFHEADER>()->FileDescr[18] = static_cast<char>(v); },
     [](FarPtr<char> r) -> WORD { return static_cast<BYTE>(r.as<VFHEADER>()->FileDescr[18]); }},
    FIELD_CASE(DATAHEADER, BlkType, 0),
    FIELD_CASE(DATAHEADER, LoBlkLength, 1),
    FIELD_CASE(DATAHEADER, HiBlkLength, 3),
    FIELD_CASE(DATAHEADER, sr, 4),
    FIELD_CASE(DATAHEADER, DataAttr1, 5),
    FIELD_CASE(DATAHEADER, DataAttr2, 6),
};

TEST_F(VoiceImage, RecordFieldsLandAtTheirOffsets) {
    // 48 bytes leave room behind the furthest field: a FileID in a record at 11 ends at offset 36.
    constexpr WORD kBlockBytes = 48;
    constexpr BYTE kCanary = 0xEE;
    const DWORD block = GlobalDosAlloc(kBlockBytes);
    ASSERT_NE(block, 0u);
    const WORD selector = LOWORD(block);
    for (WORD base : {WORD{8}, WORD{11}}) {
        for (const FieldCase& c : kFieldCases) {
            SCOPED_TRACE(::testing::Message() << c.name << " of a record at block offset " << base);
            _fmemset(MAKELP<char>(selector, 0), kCanary, kBlockBytes);
            // The two bytes of the word differ from each other and from the canary, so swapped or
            // missing bytes show. FileID in the record at 11 must put 0x5A at 35 and 0xA5 at 36.
            const WORD value = c.size_bytes == 2 ? 0xA55A : 0x5A;
            c.write(MAKELP<char>(selector, base), value);
            Bytes expected(kBlockBytes, kCanary);
            expected[base + c.offset_bytes] = LOBYTE(value);
            if (c.size_bytes == 2) expected[base + c.offset_bytes + 1] = HIBYTE(value);
            // Compares the whole block, not just the field, so a write that spills over a
            // neighbour is caught too.
            EXPECT_EQ(ImageBytesOf(selector, kBlockBytes), expected);
            EXPECT_EQ(c.read(MAKELP<char>(selector, base)), value);
        }
    }
}

// A field past the block's end faults, whether read or written, a byte or
// a word, aligned or not, and a faulting write changes nothing.
TEST_F(VoiceImage, RecordFieldsPastTheBlocksEndFault) {
    constexpr WORD kBlockBytes = 26;
    const DWORD block = GlobalDosAlloc(kBlockBytes);
    ASSERT_NE(block, 0u);
    const WORD selector = LOWORD(block);
    _fmemset(MAKELP<char>(selector, 0), 0x11, kBlockBytes);
    struct Case {
        const char* what;
        WORD base;  // where the record starts in the 26-byte block
        const FieldCase* field;
    };
    // Returns a pointer into the static table, which stays valid for the whole test. A misspelt
    // name gives null, which the assertion in the loop reports before the pointer is used. The
    // cast gives both returns the same type, as the lambda's deduced return type requires.
    auto field = [](const char* name) {
        for (const FieldCase& c : kFieldCases)
            if (std::strcmp(c.name, name) == 0) return &c;
        return static_cast<const FieldCase*>(nullptr);
    };
    // The block's last offset is 25. LoBlkLength of a record at 24 covers 25 and 26, so its low
    // byte is inside and its high byte outside. The byte fields both land on 26, as 22 + 4 and 20
    // + 6.
    const Case cases[] = {
        {"a word wholly past the end, even", 2, field("VFHEADER::FileID")},
        {"a word wholly past the end, odd", 3, field("VFHEADER::FileID")},
        {"a word with its high byte past the end", 24, field("DATAHEADER::LoBlkLength")},
        {"a byte just past the end", 22, field("DATAHEADER::sr")},
        {"the last member past the end", 20, field("DATAHEADER::DataAttr2")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.field, nullptr) << c.what;
        SCOPED_TRACE(::testing::Message() << c.what << ": " << c.field->name << " at " << c.base);
        const FarPtr<char> record = MAKELP<char>(selector, c.base);
        EXPECT_THROW(c.field->read(record), dos::FaultError);
        EXPECT_THROW(c.field->write(record, 0xBEEF), dos::FaultError);
        // In the straddling case a write done byte by byte could change offset 25 before it
        // faults; the untouched fill rules that out.
        EXPECT_EQ(ImageBytesOf(selector, kBlockBytes), Bytes(kBlockBytes, 0x11));
    }
    // The field before the end still works.
    const FarPtr<char> header = MAKELP<char>(selector, 0);
    // FileID fills offsets 24 and 25, exactly the last two bytes, so the limit is not one too
    // strict.
    header.as<VFHEADER>()->FileID = 0x1129;
    EXPECT_EQ(static_cast<WORD>(header.as<VFHEADER>()->FileID), 0x1129);
}

// Uses no fixture and so resets the state itself. Other tests lean on these values, such as the
// 8000 expected after a rejected header.
TEST(SharedState, StartValues) {
    ResetSharedState();
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(bPackingFormat, 0);
    EXPECT_EQ(bDataFileLoaded, 0);
    EXPECT_EQ(bRecord, 0);
    EXPECT_EQ(lFileLength, 0);
    EXPECT_EQ(dwDosMemoryData, 0u);
    EXPECT_FALSE(lpVoiceData);
}

}  // namespace
