// Timers on the test clock: due messages come only when nothing else
// waits, never more than one per timer, and the loop waits for the next.

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

// Tests set timers on the window top, move the clock by hand and ask DueNow which of them fired.
// DueNow takes the messages it reports, so a second call without moving the clock shows what is
// left.
class Timers : public corvane_test::WindowFixture {
  protected:
    // The WM_TIMER identifiers the loop hands out now, without waiting.
    std::vector<WPARAM> DueNow() {
        std::vector<WPARAM> ids;
        // The spy has to exist before Pump runs, as it is what the messages are read back from
        // afterwards.
        platform::MessageSpy spy;
        Pump();
        for (const corvane_test::Msg& m : corvane_test::Logged(spy, {WM_TIMER})) ids.push_back(m.wParam);
        return ids;
    }
};

TEST_F(Timers, ATimerIsDueAfterItsIntervalAndNotBefore) {
    EXPECT_EQ(SetTimer(top, 1, 100, nullptr), 1);
    clock.advance_ms(99);
    EXPECT_TRUE(DueNow().empty());
    clock.advance_ms(1);
    EXPECT_EQ(DueNow(), std::vector<WPARAM>{1});
    EXPECT_TRUE(DueNow().empty());
    clock.advance_ms(100);
    EXPECT_EQ(DueNow(), std::vector<WPARAM>{1});
}

TEST_F(Timers, ASlowProgramFindsOneMessageNotAPile) {
    SetTimer(top, 1, 100, nullptr);
    clock.advance_ms(5000);  // fifty intervals pass while the program is busy
    EXPECT_EQ(DueNow(), std::vector<WPARAM>{1});
    // The next comes one interval after it was taken.
    clock.advance_ms(99);
    EXPECT_TRUE(DueNow().empty());
    clock.advance_ms(1);
    EXPECT_EQ(DueNow(), std::vector<WPARAM>{1});
}

TEST_F(Timers, TimersComeInTheOrderTheyFellDue) {
    SetTimer(top, 2, 300, nullptr);
    SetTimer(top, 1, 100, nullptr);
    clock.advance_ms(300);
    // Timer 2 was set first but fell due at 300 ms, timer 1 at 100 ms, so the due time decides and
    // not the order of the SetTimer calls.
    EXPECT_EQ(DueNow(), (std::vector<WPARAM>{1, 2}));
}

TEST_F(Timers, KillingOrRestartingATimer) {
    SetTimer(top, 1, 100, nullptr);
    clock.advance_ms(80);
    SetTimer(top, 1, 100, nullptr);  // starts its interval again
    clock.advance_ms(80);
    // 160 ms have passed since the first SetTimer but only 80 since the second. Had the restart
    // been ignored, the timer would have fired at 100.
    EXPECT_TRUE(DueNow().empty());
    EXPECT_TRUE(KillTimer(top, 1));
    EXPECT_FALSE(KillTimer(top, 1));
    clock.advance_ms(1000);
    EXPECT_TRUE(DueNow().empty());
    EXPECT_FALSE(platform::next_timer_due_ms());
}

TEST_F(Timers, TheLoopWaitsUntilTheNextTimer) {
    SetTimer(top, 1, 9000, nullptr);
    // GetMessage finds an empty queue, so the clock has to move while the loop is idle. Otherwise
    // the 9,000 ms would never pass.
    host.run_clock_when_idle(&clock);
    const DWORD start = GetCurrentTime();
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, top);
    EXPECT_EQ(GetCurrentTime() - start, 9000u);
    EXPECT_EQ(msg.time, GetCurrentTime());
}

TEST_F(Timers, ADestroyedWindowsTimersGo) {
    SetTimer(top, 1, 100, nullptr);
    DestroyWindow(top);
    clock.advance_ms(100);
    EXPECT_TRUE(DueNow().empty());
    EXPECT_EQ(SetTimer(top, 1, 100, nullptr), 0);
}

TEST_F(Timers, ADestroyedWindowsTimersFreeTheirSlotsAndOthersKeepRunning) {
    HWND child = Child("Probe", "", 0, 1);
    for (UINT id = 1; id <= 8; ++id) ASSERT_EQ(SetTimer(child, id, 50, nullptr), id);
    for (UINT id = 11; id <= 18; ++id) ASSERT_EQ(SetTimer(top, id, 100, nullptr), id);
    ASSERT_EQ(SetTimer(top, 19, 100, nullptr), 0) << "all sixteen in use";
    DestroyWindow(child);
    for (UINT id = 21; id <= 28; ++id) EXPECT_EQ(SetTimer(top, id, 300, nullptr), id) << "slot " << id;
    clock.advance_ms(50);
    // The child's timers would have been due at this very moment. The earliest one left is top's,
    // set for 100 ms, of which 50 remain.
    EXPECT_EQ(platform::next_timer_due_ms(), GetCurrentTime() + 50) << "the child's timers are gone";
    clock.advance_ms(50);
    EXPECT_EQ(DueNow(), (std::vector<WPARAM>{11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(Timers, TheSystemHasSixteenTimers) {
    for (UINT id = 1; id <= 16; ++id) EXPECT_EQ(SetTimer(top, id, 100, nullptr), id);
    EXPECT_EQ(SetTimer(top, 17, 100, nullptr), 0);
    EXPECT_EQ(SetTimer(top, 16, 200, nullptr), 16);  // restarting one still works
}

TEST_F(Timers, TheTickCountMayWrapAround) {
    clock.set_ms(0xFFFFFFF0u);
    // The clock stands 16 ms before the wrap, so the due time is 100 - 16 = 84, a smaller number
    // than the time of setting. A plain comparison of the two would take the timer as due at once.
    SetTimer(top, 1, 100, nullptr);
    clock.advance_ms(50);  // past the wrap, not yet due
    EXPECT_TRUE(DueNow().empty());
    clock.advance_ms(50);
    EXPECT_EQ(DueNow(), std::vector<WPARAM>{1});
}

}  // namespace
