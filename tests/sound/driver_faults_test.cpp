// The voice driver file when what stands under its name is no file: the
// program treats it as missing, asks once, says so and ends, without
// reading it or calling the card.  (A missing file, an empty one, one
// shorter than its fields and one whose entry is of another kind are in
// ct_voice_test.cpp.)

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/reset.h"
#include "card/driver_file.h"
#include "driver/ct_voice.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/realmode.h"
#include "state/shared.h"
#include "test_support.h"

namespace {

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DriverFileFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::register_escape(card::driver_file::kEscapeNumber,
                                  [this](platform::RealModeRegisters&) { ++calls; });
    }
    // A fresh start: DOS memory, windows, a main window and a host that has
    // shown nothing.
    void Fresh() {
        host.reset();
        host = std::make_unique<platform::HeadlessHost>();
        dos::reset();
        dos::throw_on_fault();
        platform::reset_windows();
        ResetSharedState();
        WNDCLASS wc;
        wc.lpfnWndProc = ProbeProc;
        wc.lpszClassName = "DriverFaultProbe";
        ASSERT_TRUE(RegisterClass(&wc));
        hWnd = CreateWindow("DriverFaultProbe", "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1, nullptr);
        ASSERT_NE(hWnd, 0);
    }
    void TearDown() override {
        platform::unregister_escape(card::driver_file::kEscapeNumber);
        dos::reset();
        platform::reset_windows();
        ResetSharedState();
    }

    corvane_test::TempDir dir;
    // Nothing but the temporary directory is searched for the driver.
    corvane_test::ScopedEnv home{"HOME", dir.path().string()};
    corvane_test::ScopedEnv data_home{"XDG_DATA_HOME", (dir.path() / "data").string()};
    corvane_test::ScopedEnv data_dirs{"XDG_DATA_DIRS", (dir.path() / "system").string()};
    corvane_test::ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    std::unique_ptr<platform::HeadlessHost> host;
    int calls = 0;
};

TEST_F(DriverFileFaults, WhatIsNoFileCountsAsMissing) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a directory", [](const auto& p) { std::filesystem::create_directory(p); }},
        {"a link to a directory",
         [](const auto& p) {
             std::filesystem::create_directory("real-dir");
             std::filesystem::create_symlink("real-dir", p);
         }},
        // Opening a FIFO with no writer would wait for ever.
        {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link that loops", [](const auto& p) { std::filesystem::create_symlink(p.filename(), p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
        Fresh();
        c.make(dir.path() / "ct-voice.drv");
        host->answer_message_boxes({IDCANCEL});  // the platform's prompt for the file
        ASSERT_FALSE(platform::quit_pending());
        EXPECT_EQ(Init(), 0);
        ASSERT_EQ(host->message_boxes().size(), 2u);
        EXPECT_EQ(host->message_boxes()[0].text, "Cannot find file ct-voice.drv.");
        EXPECT_EQ(host->message_boxes()[1].text, "Voice driver not found!");
        EXPECT_TRUE(platform::quit_pending()) << "the program ends after the message";
        EXPECT_EQ(dos::block_count(), 0u);
        EXPECT_EQ(lDriverLength, 0);
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
