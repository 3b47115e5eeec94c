// The DPMI real-mode call: it enters cs:ip through the escape there, hands
// the register block over and back, and answers carry when it cannot.

#include "platform/realmode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos.h"
#include "win16.h"

namespace {

using platform::RealModeRegisters;

// It goes into the entry bytes low byte first, as 0x07 then 0x0B, after the escape's FE 38 and
// before CB, the far return.
constexpr std::uint16_t kEscape = 0x0B07;

class RealModeCall : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::reset();
        dos::throw_on_fault();
        DWORD block = GlobalDosAlloc(0x10000);
        // The low word of the answer is the selector the test writes through, the high word the
        // real-mode segment the call enters; both name the same 64 KB.
        ASSERT_NE(block, 0u);
        selector = LOWORD(block);
        segment = HIWORD(block);
        PutEntry(0, {0xFE, 0x38, kEscape & 0xFF, kEscape >> 8, 0xCB});
        platform::register_escape(kEscape, [this](RealModeRegisters& regs) {
            ++calls;
            seen = regs;
            regs.eax = regs.ebx * 2;
            regs.edx = 0xD00D;
        });
    }
    // The registered routine captures this fixture, so it has to go before the fixture does.
    void TearDown() override {
        platform::unregister_escape(kEscape);
        dos::reset();
    }
    void PutEntry(WORD offset, std::vector<unsigned char> bytes) {
        _fmemcpy(MAKELP<char>(selector, offset), bytes.data(), bytes.size());
    }
    RealModeRegisters Block(WORD ip = 0) {
        RealModeRegisters regs{};
        regs.cs = segment;
        regs.ip = ip;
        regs.ebx = 21;
        regs.es = 0x1234;
        regs.edi = 0x5678;
        return regs;
    }

    WORD selector = 0, segment = 0;
    int calls = 0;
    RealModeRegisters seen{};
};

TEST_F(RealModeCall, RunsTheRoutineWithTheBlockAndReturnsItAsTheRoutineLeftIt) {
    RealModeRegisters regs = Block();
    EXPECT_EQ(DPMI_CallRealModeProcedure(&regs), 0);
    EXPECT_EQ(calls, 1);
    // The unary plus hands the macro a promoted copy, so no reference is bound to the register
    // block's own field.
    EXPECT_EQ(+seen.ebx, 21u);
    EXPECT_EQ(+seen.es, 0x1234);
    EXPECT_EQ(+seen.edi, 0x5678u);
    EXPECT_EQ(+regs.eax, 42u);
    EXPECT_EQ(+regs.edx, 0xD00Du);
    EXPECT_EQ(+regs.es, 0x1234) << "fields the routine left alone come back as they went";
}

TEST_F(RealModeCall, EntersAtIp) {
    PutEntry(0x100, {0xFE, 0x38, kEscape & 0xFF, kEscape >> 8, 0xCB});
    // This overwrites the entry SetUp left at offset 0: a call that ignored ip would meet only
    // NOPs there, and the count would stay 0.
    PutEntry(0, {0x90, 0x90, 0x90, 0x90, 0x90});
    RealModeRegisters regs = Block(0x100);
    EXPECT_EQ(DPMI_CallRealModeProcedure(&regs), 0);
    EXPECT_EQ(calls, 1);
}

struct Unrunnable {
    const char* name;
    std::vector<unsigned char> entry;
    WORD ip;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Unrunnable& c) {
    return os << c.name;
}

class UnrunnableEntries : public RealModeCall, public ::testing::WithParamInterface<Unrunnable> {};

// Answer 1 stands for carry. The whole block is compared with a copy taken before the call, so
// even a partly written answer would show.
TEST_P(UnrunnableEntries, AnswerCarryAndLeaveTheBlockAsItWas) {
    PutEntry(GetParam().ip, GetParam().entry);
    RealModeRegisters regs = Block(GetParam().ip);
    RealModeRegisters before = regs;
    EXPECT_EQ(DPMI_CallRealModeProcedure(&regs), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(std::memcmp(&regs, &before, sizeof regs), 0);
}

// The last case puts its four bytes at 0xFFFC to 0xFFFF, so the far return would have to lie at
// 0x10000, past the segment. A read that wrapped to offset 0 would find SetUp's 0xFE there, not
// 0xCB.
INSTANTIATE_TEST_SUITE_P(
    Entries, UnrunnableEntries,
    ::testing::Values(Unrunnable{"x86 code", {0x55, 0x8B, 0xEC, 0x5D, 0xCB}, 0},
                      Unrunnable{"an escape nobody registered", {0xFE, 0x38, 0x34, 0x12, 0xCB}, 0},
                      Unrunnable{"an escape without its far return",
                                 {0xFE, 0x38, kEscape & 0xFF, kEscape >> 8, 0xC3},
                                 0},
                      Unrunnable{"an escape cut off by the segment's end",
                                 {0xFE, 0x38, kEscape & 0xFF, kEscape >> 8},
                                 0xFFFC}));

TEST_F(RealModeCall, ASegmentOutsideDosMemoryCannotBeEntered) {
    RealModeRegisters regs = Block();
    regs.cs = 0xF000;
    EXPECT_EQ(DPMI_CallRealModeProcedure(&regs), 1);
    EXPECT_EQ(DPMI_CallRealModeProcedure(nullptr), 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(RealModeCall, ARoutineMayUnregisterItselfWhileItRuns) {
    // Registering the same number again replaces SetUp's routine: eax comes back as 7, not 42. The
    // routine still writes to the block after removing itself, so the call must keep both usable
    // until it returns. TearDown then unregisters a number that is already gone.
    platform::register_escape(kEscape, [](RealModeRegisters& regs) {
        platform::unregister_escape(kEscape);
        regs.eax = 7;
    });
    RealModeRegisters regs = Block();
    EXPECT_EQ(DPMI_CallRealModeProcedure(&regs), 0);
    EXPECT_EQ(+regs.eax, 7u);
    EXPECT_EQ(DPMI_CallRealModeProcedure(&regs), 1) << "gone for the next call";
}

}  // namespace
