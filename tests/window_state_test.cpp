// Showing, maximising, moving and resizing windows, and what each change
// sends and invalidates; the owner of a message box.

#include <gtest/gtest.h>

#include "device_context.h"
#include "menus.h"
#include "platform/input.h"
#include "platform/module.h"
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

// The parts that keep state for a window let go of it when the window goes,
// and of everything at a reset, without the window table naming them.  ctest
// runs each case in a process of its own, so each also shows that a part
// registers its listeners on its own first use.
struct Part {
    const char* name;
    // Gives the part some state for `window`; returns a token for `holds`.
    DWORD (*keep)(HWND window);
    // Whether the part still holds that state.
    bool (*holds)(HWND window, DWORD token);
};

constexpr MENUITEMTEMPLATE kBar[] = {{MF_POPUP | MF_END, 0, "&File"}, {MF_END, 12, "&Open"}};
constexpr RESOURCEENTRY kModuleResources[] = {{RT_MENU, "Bar", kBar, 2}};

const Part kParts[] = {
    {"timers", [](HWND window) -> DWORD { return SetTimer(window, 7, 100, nullptr); },
     [](HWND, DWORD) { return platform::next_timer_due_ms().has_value(); }},
    {"device_contexts", [](HWND window) -> DWORD { return GetDC(window); },
     [](HWND, DWORD hdc) { return platform::context_window(static_cast<HDC>(hdc)) != 0; }},
    // SetFocus answers the focus it replaces, stale or not.
    {"focus", [](HWND window) -> DWORD { return SetFocus(window), window; },
     [](HWND, DWORD window) { return SetFocus(0) == window; }},
    {"menu_bar", [](HWND window) -> DWORD { return GetMenu(window); },
     [](HWND, DWORD menu) { return GetMenuItemCount(static_cast<HMENU>(menu)) != -1; }},
    // Modules belong to no window: only a reset forgets them.
    {"modules", [](HWND) -> DWORD { return platform::load_module(kModuleResources); },
     [](HWND, DWORD instance) {
         return platform::find_resource(static_cast<HINSTANCE>(instance), RT_MENU, "Bar") != nullptr;
     }},
};
constexpr std::size_t kWindowParts = 4;  // the rows before "modules"

void PrintTo(const Part& part, std::ostream* os) { *os << part.name; }

enum class Way { Itself, WithItsOwner };

class WindowEnd : public corvane_test::WindowFixture {
  protected:
    // A top-level window owned by the probe, with a menu bar of its own.
    HWND MakeDoomed() {
        auto items = platform::parse_menu_template(kBar);
        HMENU bar = items ? platform::create_menu(*items) : 0;
        return CreateWindow("Probe", "Doomed", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, top, bar, 1, nullptr);
    }
};

class PartsLetGoOfAWindow : public WindowEnd,
                            public ::testing::WithParamInterface<std::tuple<Part, Way>> {};

TEST_P(PartsLetGoOfAWindow, WhenItIsDestroyed) {
    const auto& [part, way] = GetParam();
    HWND doomed = MakeDoomed();
    ASSERT_NE(doomed, 0);
    const DWORD token = part.keep(doomed);
    ASSERT_NE(token, 0u) << part.name;
    ASSERT_TRUE(part.holds(doomed, token)) << part.name << " keeps nothing to let go of";
    ASSERT_TRUE(DestroyWindow(way == Way::Itself ? doomed : top));
    ASSERT_FALSE(IsWindow(doomed));
    EXPECT_FALSE(part.holds(doomed, token)) << part.name << " still holds the destroyed window's state";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartsLetGoOfAWindow,
    ::testing::Combine(::testing::ValuesIn(std::begin(kParts), std::begin(kParts) + kWindowParts),
                       ::testing::Values(Way::Itself, Way::WithItsOwner)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Way::Itself ? "_itself" : "_with_its_owner");
    });

class PartsForgetAtAReset : public WindowEnd, public ::testing::WithParamInterface<Part> {};

TEST_P(PartsForgetAtAReset, EverythingTheyKept) {
    const Part& part = GetParam();
    HWND window = MakeDoomed();
    const DWORD token = part.keep(window);
    ASSERT_TRUE(part.holds(window, token)) << part.name << " keeps nothing to forget";
    platform::reset_windows();
    EXPECT_FALSE(part.holds(window, token)) << part.name << " kept its state over a reset";
    // A part still listens after a reset: it registered once, for good.
    WNDCLASS wc;
    wc.lpfnWndProc = corvane_test::ProbeProc;
    wc.lpszClassName = "Probe";
    ASSERT_TRUE(RegisterClass(&wc));
    top = CreateWindow("Probe", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, 0, 0, 1, nullptr);
    window = MakeDoomed();
    const DWORD again = part.keep(window);
    ASSERT_TRUE(part.holds(window, again)) << part.name;
    platform::reset_windows();
    EXPECT_FALSE(part.holds(window, again)) << part.name << " no longer hears of a reset";
}

INSTANTIATE_TEST_SUITE_P(Parts, PartsForgetAtAReset, ::testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

// When the host hears that a window went, the parts let go of it already
// and the window is still in the table; it is erased afterwards.
class WatchingHost : public platform::HeadlessHost {
  public:
    void window_destroyed(HWND hwnd) override {
        if (hwnd != watched) return;
        seen = true;
        still_a_window = IsWindow(hwnd);
        context_open = platform::context_window(hdc) != 0;
        menu_left = GetMenuItemCount(menu) != -1;
        timer_left = platform::next_timer_due_ms().has_value();
    }
    HWND watched = 0;
    HDC hdc = 0;
    HMENU menu = 0;
    bool seen = false, still_a_window = false, context_open = true, menu_left = true, timer_left = true;
};

TEST_F(WindowEnd, TheHostHearsAfterThePartsLetGoAndBeforeTheWindowIsErased) {
    WatchingHost watcher;  // the host from here on
    HWND doomed = MakeDoomed();
    watcher.watched = doomed;
    watcher.hdc = GetDC(doomed);
    watcher.menu = GetMenu(doomed);
    SetTimer(doomed, 1, 100, nullptr);
    ASSERT_NE(watcher.hdc, 0);
    ASSERT_NE(watcher.menu, 0);
    DestroyWindow(doomed);
    ASSERT_TRUE(watcher.seen);
    EXPECT_TRUE(watcher.still_a_window);
    EXPECT_FALSE(watcher.context_open) << "the context outlived the host's surface";
    EXPECT_FALSE(watcher.menu_left);
    EXPECT_FALSE(watcher.timer_left);
    EXPECT_FALSE(IsWindow(doomed));
    // Contexts still open would close on the watcher's surfaces: forget
    // everything while it is still the host.
    platform::reset_windows();
}

}  // namespace
