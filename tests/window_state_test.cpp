// Showing, maximising, moving and resizing windows, and what each change
// sends and invalidates; the owner of a message box.

#include <gtest/gtest.h>

#include "platform/input.h"
#include "window_fixture.h"

namespace {

using corvane_test::Msg;

class WindowState : public corvane_test::WindowFixture {};

TEST_F(WindowState, AMaximisedWindowGetsTheScreenAndPaintsAllOfItself) {
    host.set_screen_size({800, 560});
    platform::MessageSpy spy;
    EXPECT_FALSE(ShowWindow(top, SW_SHOWMAXIMIZED));
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 560);
    EXPECT_TRUE(platform::window_view(top)->maximized);
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_SHOWWINDOW, TRUE, 0},
                                      {top, WM_SIZE, SIZE_MAXIMIZED, MAKELONG(800, 560)}}),
                    corvane_test::Logged(spy));
    PAINTSTRUCT ps;
    BeginPaint(top, &ps);
    EndPaint(top, &ps);
    EXPECT_EQ(ps.rcPaint.right, 800);
    EXPECT_EQ(ps.rcPaint.bottom, 560);
    ASSERT_EQ(host.shown_windows().size(), 1u);
    EXPECT_EQ(host.shown_windows()[0].show_command, SW_SHOWMAXIMIZED);
}

TEST_F(WindowState, MovingAChildWithTheRepaintFlagRepaintsIt) {
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    HWND child = Child("BUTTON", "Play", WS_VISIBLE, 1);
    EXPECT_FALSE(platform::window_view(child)->paint_pending)
        << "a 0 x 0 window has nothing to paint";
    platform::MessageSpy spy;
    MoveWindow(child, 128, 71, 64, 48, TRUE);
    auto view = platform::window_view(child);
    EXPECT_EQ(view->rect.left, 128);
    EXPECT_EQ(view->rect.top, 71);
    EXPECT_EQ(view->rect.right, 192);
    EXPECT_EQ(view->rect.bottom, 119);
    EXPECT_EQ(view->client_width, 64);
    EXPECT_TRUE(view->paint_pending);
    EXPECT_MESSAGES((std::vector<Msg>{{child, WM_MOVE, 0, MAKELONG(128, 71)},
                                      {child, WM_SIZE, SIZE_RESTORED, MAKELONG(64, 48)}}),
                    corvane_test::Logged(spy));
    Pump();
    // Moving to the same place again changes nothing and repaints nothing.
    spy.clear();
    host.clear_changes();
    MoveWindow(child, 128, 71, 64, 48, TRUE);
    EXPECT_TRUE(spy.messages().empty());
    EXPECT_TRUE(host.changes().empty());
    EXPECT_FALSE(platform::window_view(child)->paint_pending);
    // Without the flag a move does not repaint.
    MoveWindow(child, 0, 0, 10, 10, FALSE);
    EXPECT_FALSE(platform::window_view(child)->paint_pending);
}

TEST_F(WindowState, ResizingRepaintsAllOrOnlyWhatWasUncovered) {
    WNDCLASS wc;
    wc.lpfnWndProc = corvane_test::ProbeProc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Plain";  // no CS_HREDRAW, CS_VREDRAW
    ASSERT_TRUE(RegisterClass(&wc));
    HWND plain = CreateWindow("Plain", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 1, nullptr);
    ShowWindow(plain, SW_SHOWNORMAL);
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    struct Case {
        HWND window;
        int width, height;
        RECT repainted;
    } cases[] = {
        {top, 320, 200, {0, 0, 320, 200}},      // the class redraws on any change
        {top, 310, 200, {0, 0, 310, 200}},      // also when it shrinks
        {plain, 320, 200, {300, 0, 320, 200}},  // only the new strip
        {plain, 320, 230, {0, 200, 320, 230}},
    };
    for (const Case& c : cases) {
        platform::MessageSpy spy;
        platform::client_resized(c.window, c.width, c.height);
        EXPECT_MESSAGES(
            (std::vector<Msg>{{c.window, WM_SIZE, SIZE_RESTORED, MAKELONG(c.width, c.height)}}),
            corvane_test::Logged(spy));
        PAINTSTRUCT ps;
        BeginPaint(c.window, &ps);
        EndPaint(c.window, &ps);
        EXPECT_EQ(ps.rcPaint.left, c.repainted.left) << c.width << " x " << c.height;
        EXPECT_EQ(ps.rcPaint.top, c.repainted.top) << c.width << " x " << c.height;
        EXPECT_EQ(ps.rcPaint.right, c.repainted.right) << c.width << " x " << c.height;
        EXPECT_EQ(ps.rcPaint.bottom, c.repainted.bottom) << c.width << " x " << c.height;
    }
    // Shrinking a plain window uncovers nothing.
    platform::client_resized(plain, 100, 100);
    EXPECT_FALSE(platform::window_view(plain)->paint_pending);
}

TEST_F(WindowState, EnablingSendsWmEnableAndReportsThePreviousState) {
    platform::MessageSpy spy;
    EXPECT_FALSE(EnableWindow(top, FALSE));
    EXPECT_FALSE(IsWindowEnabled(top));
    EXPECT_TRUE(EnableWindow(top, FALSE));  // no change, no message
    EXPECT_TRUE(EnableWindow(top, TRUE));
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_ENABLE, FALSE, 0}, {top, WM_ENABLE, TRUE, 0}}),
                    corvane_test::Logged(spy));
}

TEST_F(WindowState, AMessageBoxDisablesItsOwnerWhileOpen) {
    HWND child = Child("BUTTON", "Play", WS_VISIBLE, 1);
    MessageBox(child, "Voice driver not found!", "Corvane Error", MB_OK | MB_ICONSTOP);
    MessageBox(0, "Only one copy of this program will run at a time!", "Corvane Error",
               MB_OK | MB_ICONSTOP);
    ASSERT_EQ(host.message_boxes().size(), 2u);
    EXPECT_FALSE(host.message_boxes()[0].owner_enabled);
    EXPECT_EQ(host.message_boxes()[0].owner, child);
    EXPECT_TRUE(IsWindowEnabled(top)) << "enabled again when the box closed";
    // A window disabled before the box stays disabled after it.
    EnableWindow(top, FALSE);
    MessageBox(top, "x", "y", MB_OK);
    EXPECT_FALSE(IsWindowEnabled(top));
}

TEST_F(WindowState, CreationFailsWhenNoWindowIsLeft) {
    platform::set_window_limit(1);  // the probe window exists already
    EXPECT_EQ(CreateWindow("Probe", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
    platform::set_window_limit(SIZE_MAX);
    EXPECT_NE(CreateWindow("Probe", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
}

TEST_F(WindowState, DefaultPlacesAndSystemMetrics) {
    host.set_screen_size({1024, 768});
    HWND window = CreateWindow("Probe", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 1, nullptr);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 768);
    EXPECT_EQ(client.bottom, 576);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 17);
}

TEST_F(WindowState, ACloseRequestBecomesWmCloseAndDestroysTheWindow) {
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    platform::MessageSpy spy;
    EXPECT_TRUE(platform::request_close(top));
    Pump();
    EXPECT_MESSAGES(
        (std::vector<Msg>{
            {top, WM_SYSCOMMAND, SC_CLOSE, 0}, {top, WM_CLOSE, 0, 0}, {top, WM_DESTROY, 0, 0}}),
        corvane_test::Logged(spy));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowState, TheStyleAsksForAVisibleMaximisedWindowAtCreation) {
    host.set_screen_size({640, 480});
    HWND window =
        CreateWindow("Probe", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 1, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
}

}  // namespace
