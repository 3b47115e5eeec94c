// Loading the voice driver and calling it: Init with its messages and the
// Hardware command it sends, the real-mode call's registers, and the
// program without a usable driver.

#include "driver/ct_voice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/reset.h"
#include "card/capturing_audio.h"
#include "card/driver_file.h"
#include "card/install.h"
#include "card_machine.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/realmode.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "test_support.h"
#include "voc_blocks.h"

namespace {

using platform::RealModeRegisters;

// These live at file scope because MainWindowProbe is a plain window procedure with no path to the
// fixture; SetUp resets them, so one test's commands don't leak into the next.
std::vector<WPARAM> commands;  // WM_COMMANDs the main window received
std::size_t boxes_at_command;  // message boxes shown when the last one came
int hardware_cancel;           // what the Hardware command leaves in bCancel
platform::HeadlessHost* the_host;

LRESULT MainWindowProbe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        commands.push_back(wParam);
        // Kept so that a test can prove order: a count of 1 here means the error box had already
        // been shown when the command arrived.
        boxes_at_command = the_host->message_boxes().size();
        EXPECT_EQ(lParam, 0);
        // Plays the part of the dialog by writing the shared flag that decides Init's result: 1
        // makes Init return 0, and 0 makes it return 1.
        if (wParam == IDM_HARDWARE) bCancel = hardware_cancel;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DriverInit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The resets come before the window class and window are made, so each test builds on
        // empty DOS memory, windows and shared state.
        dos::reset();
        dos::throw_on_fault();
        platform::reset_windows();
        ResetSharedState();
        the_host = &host;
        commands.clear();
        boxes_at_command = 0;
        // Cancelled is the default, so a test that makes initialisation fail without choosing an
        // outcome sees Init return 0.
        hardware_cancel = 1;
        WNDCLASS wc;
        wc.lpfnWndProc = MainWindowProbe;
        wc.lpszClassName = "DriverProbe";
        ASSERT_TRUE(RegisterClass(&wc));
        // The program's shared main window handle must be set before Init runs: ExpectBox checks
        // it as the owner of the boxes, and the initialise call passes it in EDX.
        hWnd = CreateWindow("DriverProbe", "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1,
                            nullptr);
        ASSERT_NE(hWnd, 0);
    }
    void TearDown() override {
        card::uninstall_card();
        // FakeDriver's handler captures the fixture, so it has to be gone before the fixture is
        // destroyed.
        platform::unregister_escape(card::driver_file::kEscapeNumber);
        // A loaded driver keeps one lock on its segment, released here before DOS memory is reset.
        // After a failed load dwDosMemoryDriver is 0, and testing it first keeps the selector from
        // being looked up at all.
        if (dwDosMemoryDriver && dos::lock_count(wDriverSelector) > 0)
            UnlockSegment(hDosMemoryDriver);
        dos::reset();
        platform::reset_windows();
        ResetSharedState();
    }

    // Call this before Init, which looks for the file by this name. Tests that want a missing
    // driver simply don't call it.
    void PutDriverFile(const std::vector<unsigned char>& bytes) {
        corvane_test::write_file(dir.path() / "ct-voice.drv", bytes);
    }
    // Stands in for the card: records each call and answers AX = result.
    void FakeDriver(std::uint32_t result) {
        platform::register_escape(card::driver_file::kEscapeNumber,
                                  [this, result](RealModeRegisters& regs) {
                                      // The registers are copied before EAX is overwritten, so a
                                      // test sees what the caller passed and not the answer. A
                                      // result of 0 is what Init takes as success.
                                      calls.push_back(regs);
                                      regs.eax = result;
                                  });
    }
    card::CapturingOutput* InstallCard(card::Jumpers jumpers = {}) {
        auto out = std::make_unique<card::CapturingOutput>(card::OutputFormat{8000, 1});
        // The pointer is taken before the move because install_card receives ownership. Use it
        // only while the card is installed, which lasts until TearDown.
        card::CapturingOutput* output = out.get();
        card::install_card(std::move(out), std::make_unique<card::CapturingInput>(), jumpers);
        return output;
    }
    void ExpectBox(std::size_t index, const char* text, const char* caption, UINT flags) {
        // A fatal assertion leaves only this helper, which protects the indexing below; the
        // calling test carries on. Tests therefore assert the number of boxes themselves first.
        ASSERT_LT(index, host.message_boxes().size());
        const platform::ShownMessageBox& box = host.message_boxes()[index];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.flags, flags);
        EXPECT_EQ(box.owner, hWnd);
    }
    // A driver call as the transport makes one.
    RMODE_CALL CallFunction(DWORD function) {
        RMODE_CALL regs = {};
        regs.ebx = function;
        return CT_VOICEDriver(regs);
    }

    // Must stay the first member: members are initialised in declaration order, and the
    // environment overrides below build their values from its path.
    corvane_test::TempDir dir;
    // Nothing but the temporary directory is searched for the driver.
    corvane_test::ScopedEnv home{"HOME", dir.path().string()};
    corvane_test::ScopedEnv data_home{"XDG_DATA_HOME", (dir.path() / "data").string()};
    corvane_test::ScopedEnv data_dirs{"XDG_DATA_DIRS", (dir.path() / "system").string()};
    corvane_test::ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    platform::HeadlessHost host;
    std::vector<RealModeRegisters> calls;
};

// The expected numbers hang together: the status word sits at offset 182 and takes two bytes, so
// the built file is 182 + 2 = 184 bytes long.
TEST_F(DriverInit, LoadsTheDriverAndInitialisesTheCard) {
    std::vector<unsigned char> file = card_test::BuiltDriverFile();
    PutDriverFile(file);
    InstallCard();
    EXPECT_EQ(Init(), 1);
    EXPECT_TRUE(host.message_boxes().empty());
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(platform::quit_pending());
    EXPECT_EQ(lDriverLength, 184);
    ASSERT_NE(dwDosMemoryDriver, 0u);
    // The allocation result packs two views of one block: the low word is the selector that
    // protected-mode code reads through, the high word the segment that real-mode calls need in
    // CS.
    EXPECT_EQ(wDriverSelector, LOWORD(dwDosMemoryDriver));
    EXPECT_EQ(dos::segment_of(wDriverSelector), HIWORD(dwDosMemoryDriver));
    EXPECT_EQ(dos::lock_count(wDriverSelector), 1) << "the image stays locked";
    EXPECT_EQ(hDosMemoryDriver, wDriverSelector);
    EXPECT_EQ(lpVoiceDriver, MAKELP<char>(wDriverSelector, 0));
    EXPECT_EQ(wpStatusWord, MAKELP<WORD>(wDriverSelector, 182));
    // Reading the image back after Init shows that the whole file was loaded and that initialising
    // left no byte of it changed, the status word included.
    std::vector<unsigned char> image(file.size());
    _fmemcpy(image.data(), lpVoiceDriver, image.size());
    EXPECT_EQ(image, file);
    EXPECT_EQ(DriverStatus(), 0);
}

TEST_F(DriverInit, InitialisesWithFunction3AndTheDpmiFrame) {
    PutDriverFile(card_test::BuiltDriverFile());
    FakeDriver(0);
    EXPECT_EQ(Init(), 1);
    ASSERT_EQ(calls.size(), 1u);
    const RealModeRegisters& regs = calls[0];
    // The unary plus gives EXPECT_EQ a promoted value instead of a reference to the structure's
    // field.
    EXPECT_EQ(+regs.ebx, DWORD{ctvoice::kInitialise});
    EXPECT_EQ(+regs.eax, 0u);
    EXPECT_EQ(+regs.edx, DWORD{hWnd}) << "the window the card tells when it fails later";
    EXPECT_EQ(+regs.cs, HIWORD(dwDosMemoryDriver));
    EXPECT_EQ(+regs.ip, 0);
    // Under DPMI, a zero SS:SP asks the host to supply the real-mode stack, so the caller has none
    // to set up.
    EXPECT_EQ(+regs.ss, 0);
    EXPECT_EQ(+regs.sp, 0);
    EXPECT_EQ(+regs.flags, INTERRUPT_FLAG);
}

TEST_F(DriverInit, EveryCallEntersAtTheDriversStartWhateverTheBlockHeld) {
    PutDriverFile(card_test::BuiltDriverFile());
    FakeDriver(0);
    ASSERT_EQ(Init(), 1);
    RMODE_CALL regs = {};
    regs.ebx = ctvoice::kOutputVoice;
    regs.es = 0x4321;
    regs.edi = 26;
    // CS:IP, SS:SP and the carry flag get values that would misdirect the call or look like a
    // failure if they were passed on. ES and EDI are real arguments and must arrive untouched.
    regs.cs = 0x0777;
    regs.ip = 0x1234;
    regs.ss = 0x5555;
    regs.sp = 0x6666;
    regs.flags = CARRY_FLAG | 0x0040;
    RMODE_CALL after = CT_VOICEDriver(regs);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(+calls[1].cs, HIWORD(dwDosMemoryDriver));
    EXPECT_EQ(+calls[1].ip, 0);
    EXPECT_EQ(+calls[1].ss, 0);
    EXPECT_EQ(+calls[1].sp, 0);
    // Flags go in as carry plus 0x0040 and arrive as interrupt plus 0x0040: one bit is set, one
    // cleared, and the rest of the word is kept.
    EXPECT_EQ(+calls[1].flags, INTERRUPT_FLAG | 0x0040) << "interrupts on, no stale carry";
    EXPECT_EQ(+calls[1].es, 0x4321);
    EXPECT_EQ(+calls[1].edi, 26u);
    EXPECT_FALSE(DriverCallFailed(after));
    EXPECT_EQ(+after.eax, 0u) << "the block comes back as the driver left it";
}

TEST_F(DriverInit, AMissingDriverEndsTheProgramAfterOneMessageAndCallsNothing) {
    FakeDriver(0);
    // Queued before Init because the prompt comes up inside it. The cancel answers the first box;
    // the program's own error is the second.
    host.answer_message_boxes({IDCANCEL});  // the platform's prompt for the file
    EXPECT_EQ(Init(), 0);
    ASSERT_EQ(host.message_boxes().size(), 2u);
    EXPECT_EQ(host.message_boxes()[0].text, "Cannot find file ct-voice.drv.");
    ExpectBox(1, "Voice driver not found!", "Corvane Error", MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(platform::quit_pending());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dos::block_count(), 0u);
    // Whatever runs until the quit arrives finds no driver.
    EXPECT_EQ(DriverStatus(), 0);
    // The failure has to come from CT_VOICEDriver itself, since the fake driver would have
    // recorded a call that got through.
    RMODE_CALL after = CallFunction(ctvoice::kStopVoice);
    EXPECT_TRUE(DriverCallFailed(after));
    EXPECT_TRUE(calls.empty());
}

class ShortDriverFile : public DriverInit, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ShortDriverFile, IsNotUsedAndEndsTheProgramAsAMissingOneDoes) {
    std::vector<unsigned char> file = card_test::BuiltDriverFile();
    // Cuts the file short from the end. The file still exists, so the platform doesn't prompt for
    // it and only one box appears, against two for a missing file.
    file.resize(GetParam());
    PutDriverFile(file);
    FakeDriver(0);
    EXPECT_EQ(Init(), 0);
    ASSERT_EQ(host.message_boxes().size(), 1u);
    ExpectBox(0, "Voice driver not found!", "Corvane Error", MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(platform::quit_pending()) << "the program ends after the message";
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_EQ(lDriverLength, 0);
    EXPECT_FALSE(lpVoiceDriver);
    EXPECT_EQ(DriverStatus(), 0);
    EXPECT_TRUE(DriverCallFailed(CallFunction(ctvoice::kPauseVoice)));
    EXPECT_TRUE(calls.empty());
}

// 183 is the boundary: the status word at offset 182 needs bytes 182 and 183, and a file of 183
// bytes ends after the first of them.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortDriverFile, ::testing::Values(0, 5, 150, 183));

TEST_F(DriverInit, AFileJustLongEnoughIsUsed) {
    std::vector<unsigned char> file = card_test::BuiltDriverFile();
    file.resize(184);
    // The first 184 bytes stay as built and 3816 filler bytes follow. Init goes by the real file
    // size, so the recorded length is 4000 and not 184.
    file.resize(4000, 0xEE);  // and a longer one, too
    PutDriverFile(file);
    FakeDriver(0);
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(lDriverLength, 4000);
}

TEST_F(DriverInit, NoDosMemoryLeavesTheProgramWithoutADriver) {
    PutDriverFile(card_test::BuiltDriverFile());
    FakeDriver(0);
    // The file is found and long enough, so the allocation is the step that fails. Unlike a
    // missing driver, this reports the error without posting a quit.
    dos::set_allocation_limit(0);
    EXPECT_EQ(Init(), 0);
    ASSERT_EQ(host.message_boxes().size(), 1u);
    ExpectBox(0, "No DOS memory available!", "Corvane Error", MB_OK | MB_ICONSTOP);
    EXPECT_FALSE(platform::quit_pending());
    EXPECT_EQ(dwDosMemoryDriver, 0u);
    EXPECT_EQ(DriverStatus(), 0);
    RMODE_CALL after = CallFunction(ctvoice::kInitialise);
    // Failure shows both through DriverCallFailed and as a nonzero AX, so a caller that looks only
    // at the function's result isn't misled either.
    EXPECT_TRUE(DriverCallFailed(after));
    EXPECT_NE(LOWORD(after.eax), 0) << "no call answers success without a driver";
    EXPECT_TRUE(calls.empty());
}

// One outcome of the Hardware command: cancelled is what the probe stores in bCancel, and
// init_result is what Init must then return.
struct HardwareCase {
    const char* name;
    int cancelled;
    int init_result;
};

std::ostream& operator<<(std::ostream& os, const HardwareCase& c) {
    return os << c.name;
}

class FailingCard : public DriverInit, public ::testing::WithParamInterface<HardwareCase> {};

TEST_P(FailingCard, ReportsThenRunsTheHardwareCommandAndTakesItsOutcome) {
    PutDriverFile(card_test::BuiltDriverFile());
    InstallCard({0x240, 7, 1, 3});  // the image says 220
    hardware_cancel = GetParam().cancelled;
    EXPECT_EQ(Init(), GetParam().init_result);
    ASSERT_EQ(host.message_boxes().size(), 1u);
    ExpectBox(0, "Error initializing voice card!", "Corvane Error", MB_OK | MB_ICONSTOP);
    // Comparing the whole list also proves that the command was sent exactly once.
    EXPECT_EQ(commands, std::vector<WPARAM>{IDM_HARDWARE});
    EXPECT_EQ(boxes_at_command, 1u) << "the message comes before the dialog";
    EXPECT_FALSE(platform::quit_pending());
    EXPECT_NE(dwDosMemoryDriver, 0u) << "the driver stays loaded, not initialised";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FailingCard,
                         ::testing::Values(HardwareCase{"cancelled", 1, 0},
                                           HardwareCase{"initialised there", 0, 1}));

struct UnenterableCase {
    const char* name;
    // Bytes laid over the start of the built file; an empty list leaves the entry as it was.
    std::vector<unsigned char> entry;
    bool card_installed;
};

std::ostream& operator<<(std::ostream& os, const UnenterableCase& c) {
    return os << c.name;
}

class UnenterableDriver : public DriverInit,
                          public ::testing::WithParamInterface<UnenterableCase> {};

TEST_P(UnenterableDriver, NeverCountsAsInitialised) {
    std::vector<unsigned char> file = card_test::BuiltDriverFile();
    // Overwriting in place keeps the file's length, so it passes the length check and Init gets as
    // far as calling the driver, which is where these cases must fail.
    std::copy(GetParam().entry.begin(), GetParam().entry.end(), file.begin());
    PutDriverFile(file);
    if (GetParam().card_installed) InstallCard();
    EXPECT_EQ(Init(), 0);
    ASSERT_EQ(host.message_boxes().size(), 1u);
    ExpectBox(0, "Error initializing voice card!", "Corvane Error", MB_OK | MB_ICONSTOP);
    EXPECT_EQ(commands, std::vector<WPARAM>{IDM_HARDWARE});
    // The image is still loaded here, so this checks that a later call through the same entry is
    // reported as failed too.
    EXPECT_TRUE(DriverCallFailed(CallFunction(ctvoice::kDriverVersion)));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UnenterableDriver,
    ::testing::Values(
        UnenterableCase{"x86 code at the entry", {0x55, 0x8B, 0xEC, 0x90, 0xCB}, true},
        UnenterableCase{"an escape nobody answers", {0xFE, 0x38, 0x01, 0x00, 0xCB}, true},
        UnenterableCase{"the card not installed", {}, false}));

TEST_F(DriverInit, TheStatusWordFollowsTheCardThroughAPlayback) {
    PutDriverFile(card_test::BuiltDriverFile());
    card::CapturingOutput* output = InstallCard();
    ASSERT_EQ(Init(), 1);
    DWORD voice = GlobalDosAlloc(100);
    // In the VOC format, rate byte 131 means 1000000 / (256 - 131) = 8000 samples a second, the
    // rate InstallCard gives the output. One sample therefore lasts one frame, and the 50 samples
    // last 50 frames.
    voc::Bytes chain = voc::Voice(131, 0, voc::Ramp(50, 1)) + voc::Terminator();
    _fmemcpy(MAKELP<char>(LOWORD(voice), 0), chain.data(), chain.size());
    RMODE_CALL regs = {};
    regs.ebx = ctvoice::kOutputVoice;
    // The driver gets the real-mode segment from the high word, while the copy above went through
    // the selector in the low word. The offset is 0 because the chain starts the block.
    regs.es = HIWORD(voice);
    regs.edi = 0;
    regs = CT_VOICEDriver(regs);
    EXPECT_FALSE(DriverCallFailed(regs));
    EXPECT_NE(DriverStatus(), 0);
    // After 49 of 50 frames one sample is left, so the status must still be nonzero. The next
    // frame plays it and reaches the terminator, and the status word returns to 0 with no further
    // call to the driver.
    output->run_frames(49);
    EXPECT_NE(DriverStatus(), 0);
    output->run_frames(1);
    EXPECT_EQ(DriverStatus(), 0);
}

}  // namespace
