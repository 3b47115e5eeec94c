// A fixture for tests of the window layer: a fresh window table on the
// headless host, a test clock, and a top-level "Probe" window whose
// procedure leaves everything to the default one.  A MessageSpy logs what
// the window procedures were called with.
#pragma once

#include <gtest/gtest.h>

#include "message_log.h"
#include "platform/headless.h"
#include "platform/spy.h"
#include "platform/window_view.h"
#include "win16.h"

namespace corvane_test {

inline LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::reset_windows();
        platform::set_clock(&clock);
        WNDCLASS wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ProbeProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Probe";
        ASSERT_TRUE(RegisterClass(&wc));
        top = CreateWindow("Probe", "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 1, nullptr);
        ASSERT_NE(top, 0);
    }
    void TearDown() override {
        platform::reset_windows();
        platform::set_clock(nullptr);
    }

    HWND Child(LPCSTR class_name, LPCSTR text, DWORD style, WORD id, HWND parent = 0) {
        return CreateWindow(class_name, text, WS_CHILD | style, 0, 0, 0, 0, parent ? parent : top,
                            id, 1, nullptr);
    }
    // Dispatches everything waiting, as the program's loop would.
    void Pump() {
        while (platform::pump_one()) {
        }
    }

    platform::HeadlessHost host;
    platform::TestClock clock;
    HWND top = 0;
};

}  // namespace corvane_test
