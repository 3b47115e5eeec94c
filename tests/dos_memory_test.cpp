// DOS memory: allocation, selectors, wrapping far pointers, checked access
// and lock counting.

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "win16.h"

namespace {

class DosMemory : public ::testing::Test {
protected:
    void SetUp() override {
        dos::reset();
        dos::throw_on_fault();
    }
    void TearDown() override { dos::reset(); }
};

TEST_F(DosMemory, AllocationGivesSegmentHighAndSelectorLow) {
    DWORD a = GlobalDosAlloc(100);
    DWORD b = GlobalDosAlloc(1);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(LOWORD(a), LOWORD(b));
    // 100 bytes take 7 paragraphs, so the next block starts 7 segments on.
    EXPECT_EQ(HIWORD(b), HIWORD(a) + 7);
    EXPECT_EQ(dos::segment_of(LOWORD(a)), HIWORD(a));
    EXPECT_EQ(dos::block_size(LOWORD(a)), 100u);
    // The selector reaches the same bytes as the real-mode segment.
    FarPtr<BYTE> p(LOWORD(a), 0);
    p[42] = 0x5A;
    EXPECT_EQ(static_cast<std::uint8_t>(dos::real_mode_segment(HIWORD(a))[42]), 0x5A);
}

// What the card reads a voice up to: the bytes the block was asked for.
TEST_F(DosMemory, ABlocksEndIsWhereItsAskedForBytesEnd) {
    DWORD a = GlobalDosAlloc(100);  // 7 paragraphs, the last 12 bytes padding
    DWORD b = GlobalDosAlloc(16);
    DWORD c = GlobalDosAlloc(1);
    ASSERT_TRUE(a && b && c);
    const std::size_t base_a = std::size_t{HIWORD(a)} * 16, base_b = std::size_t{HIWORD(b)} * 16;
    const std::size_t base_c = std::size_t{HIWORD(c)} * 16;
    GlobalDosFree(LOWORD(c));
    struct Case {
        const char* what;
        std::size_t address, end;
    } cases[] = {
        {"the first byte", base_a, base_a + 100},
        {"the last asked-for byte", base_a + 99, base_a + 100},
        {"the paragraph padding", base_a + 111, base_a + 100},
        {"the next block's first byte", base_a + 112, base_b + 16},
        {"a freed block", base_c, 0},
        {"outside the arena", 0x100000, 0},
    };
    for (const Case& t : cases) EXPECT_EQ(dos::block_end(t.address), t.end) << t.what;
}

TEST_F(DosMemory, ArenaAndLimitBoundAllocations) {
    EXPECT_EQ(GlobalDosAlloc(700 * 1024), 0u);  // more than conventional memory
    dos::set_allocation_limit(65536);
    DWORD a = GlobalDosAlloc(65535);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(GlobalDosAlloc(16), 0u);
    EXPECT_EQ(GlobalDosFree(LOWORD(a)), 0u);
    EXPECT_NE(GlobalDosAlloc(16), 0u);
}

TEST_F(DosMemory, FreedSpaceIsReused) {
    DWORD a = GlobalDosAlloc(4096);
    DWORD b = GlobalDosAlloc(4096);
    ASSERT_EQ(GlobalDosFree(LOWORD(a)), 0u);
    DWORD c = GlobalDosAlloc(4096);
    EXPECT_EQ(HIWORD(c), HIWORD(a));
    // ...but not the selector, so a stale pointer faults.
    EXPECT_NE(LOWORD(c), LOWORD(a));
    EXPECT_THROW(FarPtr<BYTE>(LOWORD(a), 0)[0] = 1, dos::FaultError);
    EXPECT_NE(b, 0u);
}

TEST_F(DosMemory, AccessPastTheBlockFaults) {
    DWORD a = GlobalDosAlloc(33);
    WORD sel = LOWORD(a);
    FarPtr<BYTE> p(sel, 0);
    p[32] = 7;  // the last byte
    EXPECT_EQ(static_cast<BYTE>(p[32]), 7);
    EXPECT_THROW(p[33] = 1, dos::FaultError);          // one byte past
    EXPECT_THROW((void)static_cast<BYTE>(p[33]), dos::FaultError);
    // A word that starts inside but ends outside faults too.
    EXPECT_THROW(FarPtr<WORD>(sel, 32)[0] = 1, dos::FaultError);
    EXPECT_THROW(FarPtr<BYTE>(0, 0)[0] = 1, dos::FaultError);  // the null selector
    try {
        p[40] = 1;
        FAIL() << "no fault";
    } catch (const dos::FaultError& e) {
        EXPECT_EQ(e.fault.selector, sel);
        EXPECT_EQ(e.fault.offset, 40);
        EXPECT_EQ(e.fault.limit_bytes, 33u);
    }
}

TEST_F(DosMemory, OffsetsWrapAt64K) {
    FarPtr<BYTE> p(0x1007, 0xFFFF);
    EXPECT_EQ((p + 1).offset(), 0);
    EXPECT_EQ((p + 3).offset(), 2);
    EXPECT_EQ((FarPtr<WORD>(0x1007, 0xFFFE) + 1).offset(), 0);
    EXPECT_EQ((FarPtr<BYTE>(0x1007, 0) - 1).offset(), 0xFFFF);
    EXPECT_EQ((p + 1).selector(), 0x1007);  // never carries into the selector

    // Through wrapping, index 65535 from offset 1 reaches offset 0.
    DWORD a = GlobalDosAlloc(65535);
    FarPtr<BYTE> q(LOWORD(a), 1);
    q[0xFFFF] = 9;
    EXPECT_EQ(static_cast<BYTE>(FarPtr<BYTE>(LOWORD(a), 0)[0]), 9);
}

TEST_F(DosMemory, LocksAreCountedAndALockedBlockCannotBeFreed) {
    WORD sel = LOWORD(GlobalDosAlloc(64));
    HGLOBAL h = LockSegment(sel);
    ASSERT_NE(h, 0);
    LockSegment(sel);
    EXPECT_EQ(dos::lock_count(sel), 2);
    EXPECT_THROW(GlobalDosFree(sel), dos::FaultError);
    UnlockSegment(h);
    UnlockSegment(h);
    EXPECT_EQ(dos::lock_count(sel), 0);
    EXPECT_THROW(UnlockSegment(h), dos::FaultError);
    EXPECT_EQ(GlobalDosFree(sel), 0u);
    EXPECT_EQ(GlobalDosFree(sel), sel);  // no longer a block
    EXPECT_EQ(LockSegment(sel), 0);
    EXPECT_EQ(dos::block_count(), 0u);
}

TEST_F(DosMemory, FarCopiesAreCheckedOverTheirWholeRange) {
    WORD sel = LOWORD(GlobalDosAlloc(20));
    FarPtr<char> p(sel, 0);
    EXPECT_THROW(_fstrcpy(p + 1, "Creative Voice File"), dos::FaultError);  // 20 bytes from 1
    _fstrcpy(p, "Creative Voice File");
    char back[20];
    _fmemcpy(back, p, 20);
    EXPECT_STREQ(back, "Creative Voice File");
    EXPECT_THROW(_fmemset(p + 10, 0, 11), dos::FaultError);
}

}  // namespace
