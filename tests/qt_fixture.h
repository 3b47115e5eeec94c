// The plumbing of the Qt host's tests (corvane_qt_tests): RunQtTests starts
// the one Qt host, with its QApplication on Qt's offscreen platform, that
// the whole program shares; QtFixture gives each test a fresh window table
// and a plain window to own dialogs or to draw on, runs Qt's events with
// the program's queue, and finds a window's frame, its client area and
// what a widget shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <cstdlib>

#include "platform/host.h"
#include "platform/qt_host.h"
#include "platform/window_view.h"
#include "test_support.h"
#include "win16.h"

namespace corvane_test {

// main() of the Qt tests.
inline int RunQtTests(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TempDir runtime;  // Qt wants a private runtime directory
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    platform::QtHost host("corvane_qt_tests");
    return RUN_ALL_TESTS();
}

inline LRESULT QtProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class QtFixture : public ::testing::Test {
  protected:
    void SetUp() override { platform::reset_windows(); }
    void TearDown() override {
        for (HWND window : platform::top_level_windows()) DestroyWindow(window);
        Pump();
        platform::reset_windows();
    }

    // Runs Qt's events and the program's queue for a few rounds, then
    // whatever the last round left waiting.
    static void Pump(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) {
            while (platform::pump_one()) {
            }
            platform::host()->wait_for_input(GetCurrentTime() + 5);
        }
        while (platform::pump_one()) {
        }
    }

    // A top-level window at 0,0 whose procedure leaves everything to the
    // default one, shown and with Qt's events run; 0 when it cannot be made.
    static HWND OpenPlainWindow(LPCSTR title, int width, int height, HINSTANCE instance = 1) {
        const WNDCLASS wc{.style = CS_HREDRAW | CS_VREDRAW,
                          .lpfnWndProc = QtProbeProc,
                          .hInstance = instance,
                          .hbrBackground = GetStockObject(WHITE_BRUSH),
                          .lpszClassName = "QtPlainWindow"};
        if (!RegisterClass(&wc)) return 0;
        HWND window =
            CreateWindow("QtPlainWindow", title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, 0, 0, instance, nullptr);
        if (!window) return 0;
        ShowWindow(window, SW_SHOWNORMAL);
        Pump();
        return window;
    }

    // The frame of the top-level window with this title (a menu that pops
    // up from it is a top-level widget of that title too, never it).
    static QWidget* TopLevel(const QString& title) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == title && !qobject_cast<QMenu*>(widget)) return widget;
        return nullptr;
    }
    // The widget that shows a frame's client area: below its menu bar,
    // beside any owned dialog, which is a window of its own.
    static QWidget* ClientArea(QWidget* frame) {
        if (!frame) return nullptr;
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !qobject_cast<QMenuBar*>(child)) return child;
        return nullptr;
    }
    // What a widget shows now.
    static QImage Grab(QWidget* widget) { return widget->grab().toImage(); }
};

}  // namespace corvane_test
