// A fixture for tests that run the program itself on the headless host, as
// start-up finds the machine: fresh DOS memory, windows and shared state, a
// test clock, protected mode and the program's resources loaded; a
// temporary directory that is the current one and the only place searched
// for the voice driver.  The test's own driver file (PutDriverFile) hands
// each driver call to the test through a real-mode escape, so no card is
// needed; a test with a card puts the card's file there instead.  Used by
// the start-up, command line, command, transport and settings tests and
// the card's recording and hardware tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/reset.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/module.h"
#include "platform/realmode.h"
#include "program_window.h"
#include "state/shared.h"
#include "test_support.h"

namespace corvane_test {

// The real-mode escape the test's driver file calls.
constexpr std::uint16_t kTestDriverEscape = 0x7E57;

// Makes the file's entry, at its start, hand every call to the test.
inline void PutTestDriverEntry(std::vector<unsigned char>& file) {
    const unsigned char entry[] = {0xFE, 0x38, kTestDriverEscape & 0xFF, kTestDriverEscape >> 8,
                                   0xCB};
    std::copy(std::begin(entry), std::end(entry), file.begin());
}

// The test's driver file: its entry, the card at I/O address 0x220 and IRQ 7.
inline std::vector<unsigned char> TestDriverFile() {
    std::vector<unsigned char> file(256, 0);
    PutTestDriverEntry(file);
    file[48] = 0x20, file[49] = 0x02;  // I/O address 0x220
    file[50] = 7;                      // IRQ 7
    return file;
}

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override { StartAfresh(); }
    void TearDown() override {
        platform::unregister_escape(kTestDriverEscape);
        platform::reset_windows();
        platform::set_clock(nullptr);
        platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
        ResetSharedState();
        dos::reset();
    }

    // As a new start of the program finds things; the host is a new one
    // that has shown nothing.  The directory and the driver file stay.
    void StartAfresh() {
        host.reset();
        host.emplace();
        dos::reset();
        dos::throw_on_fault();
        platform::reset_windows();
        platform::set_clock(&clock);
        platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
        ResetSharedState();
        instance = platform::load_module(ProgramResources());
    }

    // The test's driver: each call through the driver file's entry comes
    // to `answer`, which leaves the driver's results in the registers.
    void AnswerDriverCalls(platform::RealModeRoutine answer) {
        platform::unregister_escape(kTestDriverEscape);
        platform::register_escape(kTestDriverEscape, std::move(answer));
    }
    void PutDriverFile(const std::vector<unsigned char>& file = TestDriverFile()) {
        write_file(dir.path() / "ct-voice.drv", file);
    }

    // Dispatches everything waiting, as the program's loop would.
    void Pump() {
        while (platform::pump_one()) {
        }
    }

    // The main window as WINMAIN makes it, shown maximised and painted;
    // its creation loads the driver.  0 when it could not be made.
    HWND OpenProgramWindow() {
        hWnd = CreateProgramWindow(instance);
        if (!hWnd) return 0;
        ShowWindow(hWnd, SW_SHOWMAXIMIZED);
        UpdateWindow(hWnd);
        return hWnd;
    }

    TempDir dir;  // the current directory, searched first for the driver
    // No other place may hold a driver file.
    ScopedEnv home{"HOME", dir.path().string()};
    ScopedEnv data_home{"XDG_DATA_HOME", (dir.path() / "data").string()};
    ScopedEnv data_dirs{"XDG_DATA_DIRS", (dir.path() / "system").string()};
    ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    std::optional<platform::HeadlessHost> host;
    platform::TestClock clock;
    HINSTANCE instance = 0;
};

// The same with the main window open at 640 x 480, shown normally, and no
// driver: for the views and dialogs, which need no card.  A voice image the
// test loaded locked is unlocked before the windows go.
class ProgramWithoutDriverFixture : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_NE(CreateProgramWindowWithoutDriver(instance, 640, 480), 0);
        ShowWindow(hWnd, SW_SHOWNORMAL);
    }
    void TearDown() override {
        if (wDataSelector && dos::lock_count(wDataSelector) > 0) UnlockSegment(hDosMemoryData);
        ProgramFixture::TearDown();
    }
};

}  // namespace corvane_test
