// The message layer: classes, windows, synchronous and re-entrant sends,
// the posted queue and the loop, default processing and message boxes.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless.h"
#include "win16.h"

namespace {

// Drives the message layer through a window whose procedure logs each message it receives, then
// compares the log with the exact sequence expected. The log and the depth counters are globals
// because a window procedure is a plain function that cannot reach the fixture. SetUp resets them,
// and empties the log again once the window exists, so its creation stays out of the expectations.
// The headless host plays the user: it runs scripted steps when the loop waits for input, and it
// answers message boxes.
struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Logged&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Logged& m) {
    // Hex stays in force on a stream until changed, so std::dec has to follow the message number
    // or the parameters would print in hex too.
    return os << "{hwnd " << m.hwnd << ", msg 0x" << std::hex << m.message << std::dec << ", wParam "
              << m.wParam << ", lParam " << m.lParam << "}";
}

std::vector<Logged> log_;
int depth_;
// The deepest nesting of LoggingProc since SetUp began. It is not reset after the window is
// created, so creation counts toward it as well.
int deepest_;

// Logs before it handles, so a message stands ahead of those its own handling sends.
LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    log_.push_back({hwnd, message, wParam, lParam});
    ++depth_;
    deepest_ = std::max(deepest_, depth_);
    LRESULT result = 0;
    switch (message) {
        case WM_COMMAND:
            // Command 10 sends command 11 to itself, as the program's commands do.
            if (wParam == 10) result = SendMessage(hwnd, WM_COMMAND, 11, 0) + 1;
            else if (wParam == 11) result = 41;
            break;
        // The 3 comes back as the wParam of WM_QUIT, by which a test can tell that the quit came
        // from here.
        case WM_DESTROY: PostQuitMessage(3); break;
        default: result = DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Every case breaks to this line; a return from inside the switch would leave depth_ too high
    // for the messages that follow.
    --depth_;
    return result;
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        platform::reset_windows();
        log_.clear();
        depth_ = deepest_ = 0;
        WNDCLASS wc;
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = "Probe";
        ASSERT_TRUE(RegisterClass(&wc));
        hwnd = CreateWindow("PROBE", "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1, nullptr);
        ASSERT_NE(hwnd, 0);
        log_.clear();
    }
    // Runs before the fixture's members are destroyed, so the windows go while the host still
    // exists.
    void TearDown() override { platform::reset_windows(); }

    platform::HeadlessHost host;
    HWND hwnd = 0;
};

// Compares everything logged since the last clear, so an extra message fails the test just as a
// missing one does.
void ExpectLog(const std::vector<Logged>& expected) {
    std::ostringstream side_by_side;
    for (std::size_t i = 0; i < std::max(expected.size(), log_.size()); ++i) {
        side_by_side << "  expected ";
        if (i < expected.size()) side_by_side << expected[i];
        else side_by_side << "(nothing)";
        side_by_side << "   got ";
        if (i < log_.size()) side_by_side << log_[i];
        else side_by_side << "(nothing)";
        side_by_side << "\n";
    }
    EXPECT_EQ(expected, log_) << side_by_side.str();
}

TEST_F(Messages, ClassesAreRegisteredOnceAndFoundWithoutRegardToCase) {
    WNDCLASS wc;
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = "probe";
    EXPECT_FALSE(RegisterClass(&wc));
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 0, 0, 0, 0, 1, nullptr), 0);
}

TEST_F(Messages, CreateDeliversWmCreateBeforeReturning) {
    HWND second = CreateWindow("Probe", "", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, 0, 0, 1, nullptr);
    // Nothing is pumped in between, so this entry can only have been made inside CreateWindow.
    ExpectLog({{second, WM_CREATE, 0, 0}});
}

TEST_F(Messages, SendIsSynchronousAndReentrant) {
    // Command 11 answers 41 and command 10 adds 1 to that, so 42 shows that the inner result came
    // back through the outer call.
    EXPECT_EQ(SendMessage(hwnd, WM_COMMAND, 10, 0), 42);
    ExpectLog({{hwnd, WM_COMMAND, 10, 0}, {hwnd, WM_COMMAND, 11, 0}});
    EXPECT_EQ(deepest_, 2);
    EXPECT_EQ(SendMessage(0x7777, WM_COMMAND, 10, 0), 0);  // no such window
}

TEST_F(Messages, PostedMessagesComeInOrderThenTheQuit) {
    PostMessage(hwnd, WM_COMMAND, 1, 0);
    PostMessage(hwnd, WM_COMMAND, 2, MAKELONG(5, 0x300));
    PostQuitMessage(7);
    PostMessage(hwnd, WM_COMMAND, 3, 0);  // posted after the quit, still before it
    MSG msg;
    int dispatched = 0;
    // GetMessage answers 0 for WM_QUIT, so the quit ends the loop undispatched and is left in msg
    // for the checks below.
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++dispatched;
    }
    EXPECT_EQ(dispatched, 3);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
    ExpectLog({{hwnd, WM_COMMAND, 1, 0}, {hwnd, WM_COMMAND, 2, MAKELONG(5, 0x300)}, {hwnd, WM_COMMAND, 3, 0}});
    EXPECT_FALSE(PostMessage(0x7777, WM_COMMAND, 1, 0));
}

TEST_F(Messages, LoopWaitsOnTheHostForInput) {
    // The queue is empty when the loop starts, so GetMessage waits on the host, which then runs
    // this step.
    host.then([&] { PostMessage(hwnd, WM_CLOSE, 0, 0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    // WM_CLOSE went to default processing, which destroyed the window;
    // its WM_DESTROY posted the quit.
    ExpectLog({{hwnd, WM_CLOSE, 0, 0}, {hwnd, WM_DESTROY, 0, 0}});
    EXPECT_EQ(msg.wParam, 3);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Messages, WaitingWithNothingScriptedIsATestError) {
    MSG msg;
    // With nothing queued and no step scripted the wait could never end; the exception makes that
    // a failure instead of a hang.
    EXPECT_THROW(GetMessage(&msg, 0, 0, 0), platform::ScriptError);
}

TEST_F(Messages, DestroyReachesTheWindowThenItsChildren) {
    HWND child = CreateWindow("Probe", "", WS_CHILD, 0, 0, 1, 1, hwnd, 5, 1, nullptr);
    // Drops the child's WM_CREATE, which would otherwise head the log.
    log_.clear();
    EXPECT_TRUE(DestroyWindow(hwnd));
    ExpectLog({{hwnd, WM_DESTROY, 0, 0}, {child, WM_DESTROY, 0, 0}});
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST_F(Messages, MessageBoxesAreRecordedAndAnsweredAsScripted) {
    // One answer for two boxes: the first takes IDNO, and the second, with no answer left and only
    // an OK button, gives IDOK.
    host.answer_message_boxes({IDNO});
    EXPECT_EQ(MessageBox(hwnd, "File Untitled.VOC not saved. Save now?", "Corvane",
                         MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(MessageBox(0, "Only one copy", "Corvane Error", MB_OK | MB_ICONHAND), IDOK);
    ASSERT_EQ(host.message_boxes().size(), 2u);
    const auto& first = host.message_boxes()[0];
    EXPECT_EQ(first.owner, hwnd);
    EXPECT_EQ(first.caption, "Corvane");
    // MB_YESNOCANCEL is 3 and MB_ICONQUESTION is 0x20, together 0x23.
    EXPECT_EQ(first.flags, 0x23u);
    EXPECT_EQ(first.answer, IDNO);
    EXPECT_EQ(host.message_boxes()[1].owner, 0);
    // An answer that is no button of the box is the test's own error.
    host.answer_message_boxes({IDYES});
    EXPECT_THROW(MessageBox(hwnd, "x", "y", MB_OK), platform::ScriptError);
}

TEST(Clock, TickCountFollowsTheInjectedClock) {
    platform::TestClock clock;
    platform::set_clock(&clock);
    DWORD start = GetCurrentTime();
    clock.advance_ms(9000);
    EXPECT_EQ(GetCurrentTime() - start, 9000u);
    // The platform holds a pointer to the local clock, so it has to be taken back before the clock
    // goes out of scope.
    platform::set_clock(nullptr);
}

TEST(ModeFlags, TestsCanSwitchToRealMode) {
    EXPECT_TRUE(GetWinFlags() & WF_PMODE);
    platform::set_win_flags(0);
    EXPECT_FALSE(GetWinFlags() & WF_PMODE);
    // The flags outlive the test, so protected mode is set again for whatever runs next.
    platform::set_win_flags(WF_PMODE | WF_ENHANCED);
}

}  // namespace
