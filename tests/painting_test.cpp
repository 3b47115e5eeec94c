// Painting: the message order of the loop, update regions, BeginPaint's
// erase and clip, drawing through GetDC, and what TextOut, MoveTo and
// LineTo put on the surface.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/screen_text.h"
#include "window_fixture.h"

namespace {

using corvane_test::Msg;
using platform::DrawOp;

// Checks painting from the order of messages down to single pixels, mostly by reading the
// operations the host recorded for a window. The fixture shows the window, pumps its first paint
// and then clears the recording, so the operations a test finds from index 0 are its own. Tests
// draw either between BeginPaint and EndPaint, clipped to the part being painted, or between GetDC
// and ReleaseDC, without a clip. The LinePixels tests need no window and check by itself which
// pixels a line covers.
class Painting : public corvane_test::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ShowWindow(top, SW_SHOWNORMAL);
        Pump();
        host.drawing(top).clear();
    }
};

TEST_F(Painting, TheLoopTakesPostedThenQuitThenPaintThenTimer) {
    SetTimer(top, 1, 100, nullptr);
    // Makes the timer due by the test clock alone. All four messages are ready before the first
    // GetMessage, and the paint is asked for before the post, so the order found is the loop's
    // ranking and not that of arrival.
    clock.advance_ms(100);
    InvalidateRect(top, nullptr, TRUE);
    PostMessage(top, WM_COMMAND, 12, 0);
    PostQuitMessage(0);
    platform::MessageSpy spy;
    MSG msg;
    std::vector<UINT> order;
    // Counts to four instead of stopping when GetMessage answers 0, because the paint and the
    // timer come after the quit.
    for (int i = 0; i < 4; ++i) {
        GetMessage(&msg, 0, 0, 0);
        order.push_back(msg.message);
        // The paint has to be handled here: while a part stays invalid, WM_PAINT keeps coming
        // ahead of the timer.
        DispatchMessage(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_COMMAND, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(Painting, BeginPaintErasesWithTheClassBrushAndValidates) {
    RECT part{10, 20, 50, 60};
    InvalidateRect(top, &part, TRUE);
    EXPECT_TRUE(platform::window_view(top)->paint_pending);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(top, &ps);
    ASSERT_NE(hdc, 0);
    EXPECT_FALSE(platform::window_view(top)->paint_pending);
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.bottom, 60);
    EXPECT_FALSE(ps.fErase);  // the default procedure erased
    TextOut(hdc, 0, 0, "x", 1);
    EndPaint(top, &ps);
    const auto& ops = host.drawing(top).ops();
    // The first operation is the erase that BeginPaint set off, the second the TextOut.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawOp::Kind::Fill);
    EXPECT_EQ(ops[0].colour, platform::kWhite);
    // Drawing in a paint is clipped to the part to paint.
    ASSERT_TRUE(ops[1].clip);
    EXPECT_EQ(ops[1].clip->left, 10);
    EXPECT_EQ(ops[1].clip->right, 50);
    EXPECT_EQ(host.drawing(top).open_contexts(), 0);
    // Nothing waits now.
    EXPECT_FALSE(platform::pump_one());
}

TEST_F(Painting, InvalidatedPartsAddUpAndStayInTheClientArea) {
    // The parts join into one bounding rectangle: left 10 and bottom 20 come from a, top 5 and
    // right from b, whose 400 is cut to 300.
    RECT a{10, 10, 20, 20}, b{100, 5, 400, 15};  // b reaches past the 300-pixel width
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    RECT outside{500, 500, 600, 600};
    InvalidateRect(top, &outside, TRUE);  // nothing of it is in the window
    PAINTSTRUCT ps;
    BeginPaint(top, &ps);
    EndPaint(top, &ps);
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.top, 5);
    EXPECT_EQ(ps.rcPaint.right, 300);
    EXPECT_EQ(ps.rcPaint.bottom, 20);
    // Only the call for `outside` asked for erasing, and a part that misses the window leaves no
    // such request behind.
    EXPECT_TRUE(host.drawing(top).ops().empty()) << "nothing asked for erasing";
}

TEST_F(Painting, AHiddenWindowWaitsWithItsPaintUntilShown) {
    ShowWindow(top, SW_HIDE);
    InvalidateRect(top, nullptr, TRUE);
    EXPECT_FALSE(platform::pump_one());
    platform::MessageSpy spy;
    UpdateWindow(top);
    // A hidden window gets no WM_PAINT even from UpdateWindow; the invalid part is kept for when
    // it is shown.
    EXPECT_TRUE(spy.messages().empty());
    ShowWindow(top, SW_SHOWNORMAL);
    // Drops what showing the window sent, so the calls collected below are those of UpdateWindow
    // alone.
    spy.clear();
    // UpdateWindow paints at once, inside the call: WM_PAINT is sent, and
    // BeginPaint sends WM_ERASEBKGND from within it.
    UpdateWindow(top);
    // The depth is kept beside each message because it tells the nested erase, at 2, from a second
    // message sent after the paint, which would be at 1.
    std::vector<std::pair<UINT, int>> calls;
    for (const platform::SpiedMessage& m : spy.to(top)) calls.emplace_back(m.message, m.depth);
    EXPECT_EQ(calls, (std::vector<std::pair<UINT, int>>{{WM_PAINT, 1}, {WM_ERASEBKGND, 2}}));
    EXPECT_FALSE(platform::pump_one());
}

TEST_F(Painting, DrawingThroughGetDCIsUnclippedAndRecorded) {
    HDC hdc = GetDC(top);
    ASSERT_NE(hdc, 0);
    // Counts contexts not yet released, so a missing ReleaseDC shows up as a number other than 0
    // at the end.
    EXPECT_EQ(host.drawing(top).open_contexts(), 1);
    TextOut(hdc, 5, 7, "Recording...", 12);
    EXPECT_EQ(ReleaseDC(top, hdc), 1);
    EXPECT_EQ(ReleaseDC(top, hdc), 0);  // released already
    const auto& ops = host.drawing(top).ops();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_FALSE(ops[0].clip);
    EXPECT_EQ(ops[0].text, "Recording...");
    EXPECT_EQ(ops[0].from.x, 5);
    EXPECT_EQ(ops[0].from.y, 7);
    EXPECT_EQ(host.drawing(top).open_contexts(), 0);
    EXPECT_EQ(GetDC(0x7777), 0);
}

TEST_F(Painting, TextIsBlackOnAnOpaqueWhiteBackgroundUntilChanged) {
    HDC hdc = GetDC(top);
    TextOut(hdc, 0, 0, "8000 Hz", 7);
    // A count past the string's end stops at its zero.
    TextOut(hdc, 0, 16, "Hz", 40);
    EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
    SetTextColor(hdc, RGB(0, 0, 255));
    TextOut(hdc, 0, 32, "blue", 4);
    EXPECT_FALSE(TextOut(hdc, 0, 48, "x", -1));
    ReleaseDC(top, hdc);
    const auto& ops = host.drawing(top).ops();
    // Four texts were asked for, but the one with a negative count fails and records nothing.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].colour, platform::kBlack);
    EXPECT_EQ(ops[0].background, platform::kWhite);
    EXPECT_EQ(ops[1].text, "Hz");
    EXPECT_EQ(ops[2].colour, (platform::Rgb{0, 0, 255}));
    // In transparent mode the operation has no background colour at all, which is how it differs
    // from opaque white.
    EXPECT_FALSE(ops[2].background);
}

TEST_F(Painting, LinesGoFromTheCurrentPositionAndMoveIt) {
    HDC hdc = GetDC(top);
    // MoveTo answers the position it leaves, x in the low word and y in the high one; a fresh
    // context starts at 0, 0.
    EXPECT_EQ(MoveTo(hdc, 10, 20), static_cast<DWORD>(MAKELONG(0, 0)));
    LineTo(hdc, 30, 20);
    LineTo(hdc, 30, 40);
    // The second line ended at (30, 40) and left the position there, though that end point itself
    // is not drawn.
    EXPECT_EQ(MoveTo(hdc, 0, 0), static_cast<DWORD>(MAKELONG(30, 40)));
    ReleaseDC(top, hdc);
    const auto& ops = host.drawing(top).ops();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].from.x, 10);
    EXPECT_EQ(ops[0].to.x, 30);
    EXPECT_EQ(ops[1].from.y, 20);
    EXPECT_EQ(ops[1].to.y, 40);
    EXPECT_EQ(ops[1].colour, platform::kBlack);
}

// Gives the points as pairs, which compare with == and which gtest prints without further help.
std::vector<std::pair<int, int>> Pixels(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> result;
    for (POINT p : platform::line_pixels(x0, y0, x1, y1)) result.emplace_back(p.x, p.y);
    return result;
}

TEST(LinePixels, TheEndPointIsLeftOut) {
    using P = std::vector<std::pair<int, int>>;
    // Where a line passes exactly between two pixels, the one nearer the start is taken. From (0,
    // 0) to (4, 2) the height at x 1 is 0.5 and becomes 0; from (4, 2) back to (0, 0) the height
    // at x 3 is 1.5 and becomes 2. So the same line drawn backwards covers other pixels.
    struct Case {
        int x0, y0, x1, y1;
        P pixels;
    } cases[] = {
        {0, 0, 0, 0, P{}},
        {0, 0, 3, 0, P{{0, 0}, {1, 0}, {2, 0}}},
        {3, 0, 0, 0, P{{3, 0}, {2, 0}, {1, 0}}},
        {5, 5, 5, 2, P{{5, 5}, {5, 4}, {5, 3}}},
        {0, 0, 3, 3, P{{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 4, 2, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 1, 4, P{{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {4, 2, 0, 0, P{{4, 2}, {3, 2}, {2, 1}, {1, 1}}},  // ties go toward the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixels(c.x0, c.y0, c.x1, c.y1), c.pixels)
            << "(" << c.x0 << "," << c.y0 << ") to (" << c.x1 << "," << c.y1 << ")";
}

TEST(LinePixels, ALongSteepLineHasOnePixelPerRow) {
    auto pixels = Pixels(7, 300, 2, -200);
    // From 300 down to -200 is 500 rows, since the end row is left out.
    ASSERT_EQ(pixels.size(), 500u);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i].second, 300 - static_cast<int>(i));
    EXPECT_EQ(pixels.front().first, 7);
    // One row before the end the exact x is 2.01, so the limit of 3 leaves a pixel of leeway.
    EXPECT_LE(pixels.back().first, 3);
}

TEST_F(Painting, TextMetricsAreTheSurfaceFonts) {
    // Starts from the default metrics and changes three fields, so that the values read back below
    // can only have come from this surface.
    platform::FontMetrics metrics = platform::default_font_metrics();
    metrics.height = 19;
    metrics.average_char_width = 8;
    metrics.external_leading = 2;
    host.drawing(top).set_font_metrics(metrics);
    HDC hdc = GetDC(top);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(hdc, &tm));
    ReleaseDC(top, hdc);
    EXPECT_EQ(tm.tmHeight, 19);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    EXPECT_EQ(tm.tmExternalLeading, 2);
    EXPECT_FALSE(GetTextMetrics(0x1234, &tm));
}

TEST_F(Painting, AWindowWithoutABackgroundBrushLeavesTheErasingToItsPaint) {
    WNDCLASS wc;
    wc.lpfnWndProc = corvane_test::ProbeProc;
    // No background brush is set for this class, unlike the class of `top`, and that difference is
    // what the test is about.
    wc.lpszClassName = "Bare";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND bare = CreateWindow("Bare", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 1, nullptr);
    ShowWindow(bare, SW_SHOWNORMAL);
    PAINTSTRUCT ps;
    // Nothing was pumped after ShowWindow, so the window's first paint is still due and this call
    // takes it.
    BeginPaint(bare, &ps);
    EndPaint(bare, &ps);
    // The default procedure had no brush to erase with, so the flag stays set and tells the
    // painting code to erase for itself.
    EXPECT_TRUE(ps.fErase);
    EXPECT_TRUE(host.drawing(bare).ops().empty());
}

TEST_F(Painting, ADestroyedWindowsContextsAreClosed) {
    HWND child = Child("STATIC", "x", WS_VISIBLE, 6);
    HDC hdc = GetDC(child);
    ASSERT_NE(hdc, 0);
    // The context is left unreleased on purpose: destroying the window has to close it and make
    // its handle useless for drawing.
    DestroyWindow(child);
    EXPECT_EQ(host.drawing(child).open_contexts(), 0);
    EXPECT_FALSE(TextOut(hdc, 0, 0, "x", 1));
}

// The text a screen reader reads off a window: what a fill or an opaque
// text covers goes, text drawn again at its place replaces it, text
// clipped away entirely was never drawn, and a paint that erases only a
// part keeps the rest.
TEST_F(Painting, TheTextReadOffAWindowIsWhatItsDrawingLeftShowing) {
    auto read = [this] {
        std::vector<std::string> texts;
        for (const platform::ScreenLine& line : platform::screen_lines(top)) texts.push_back(line.text);
        return texts;
    };
    using Lines = std::vector<std::string>;
    HDC hdc = GetDC(top);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    const int h = tm.tmHeight;
    TextOut(hdc, 10, 10, "FILE:", 5);
    TextOut(hdc, 60, 10, "ONE.VOC", 7);
    TextOut(hdc, 10, 40, "Rate:", 5);
    ReleaseDC(top, hdc);
    // Texts at the same height are read as one line, left to right with a space between them.
    EXPECT_EQ(read(), (Lines{"FILE: ONE.VOC", "Rate:"}));

    // The cases build on one another: nothing is restored in between, so `left` is what remains
    // after all the drawing so far, and their order matters. The draw functions are plain
    // pointers, so their lambdas can capture nothing and get the context as an argument.
    struct Case {
        const char* what;
        void (*draw)(HDC);
        Lines left;
    } cases[] = {
        {"drawn again at its place",
         [](HDC dc) { TextOut(dc, 60, 10, "TWO.VOC", 7); }, {"FILE: TWO.VOC", "Rate:"}},
        {"a fill over part of it",
         [](HDC dc) {
             // Only two by two pixels inside "Rate:", yet the whole text goes: one that is partly
             // covered no longer counts as readable.
             RECT r{12, 45, 14, 47};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         },
         {"FILE: TWO.VOC"}},
        {"a fill beside it",
         [](HDC dc) {
             // Starts at y 100, below all the text, so nothing may change.
             RECT r{0, 100, 200, 120};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         },
         {"FILE: TWO.VOC"}},
        {"an opaque text over it",
         [](HDC dc) { TextOut(dc, 8, 10, "X", 1); }, {"X TWO.VOC"}},
    };
    for (const Case& c : cases) {
        hdc = GetDC(top);
        c.draw(hdc);
        ReleaseDC(top, hdc);
        // In the last case the X at 8 runs into "FILE:", which starts at 10, and removes that word
        // whole, while "TWO.VOC" at 60 stays.
        EXPECT_EQ(read(), c.left) << c.what;
    }

    // A paint of the lower part erases and redraws only there.
    RECT lower{0, 30, 200, 80};
    InvalidateRect(top, &lower, TRUE);
    PAINTSTRUCT ps;
    hdc = BeginPaint(top, &ps);
    TextOut(hdc, 10, 10, "hidden", 6);  // wholly outside the part painted
    TextOut(hdc, 10, 40, "Rate:", 5);
    EndPaint(top, &ps);
    // The upper line lies above the erased part and survives, "hidden" at the same height is
    // clipped away and so replaces nothing, and "Rate:" is back because this paint drew it again.
    EXPECT_EQ(read(), (Lines{"X TWO.VOC", "Rate:"}));
    const std::vector<platform::ScreenLine> lines = platform::screen_lines(top);
    // A line's rectangle starts at the y given to TextOut and is one text height tall.
    EXPECT_EQ(lines[1].rect.top, 40);
    EXPECT_EQ(lines[1].rect.bottom, 40 + h);
}

// Text drawn where the client area no longer reaches is gone with its
// pixels: the window painted taller once (before a window manager gave it
// its size) kept a stale line below the screen's edge.  A line still partly
// inside stays; the host hears of the change.
TEST_F(Painting, TextOutsideAShrunkClientAreaIsGone) {
    auto read = [this] {
        std::vector<std::string> texts;
        for (const platform::ScreenLine& line : platform::screen_lines(top))
            texts.push_back(line.text);
        return texts;
    };
    using Lines = std::vector<std::string>;
    platform::client_resized(top, 300, 200);
    Pump();
    HDC hdc = GetDC(top);
    TextOut(hdc, 10, 10, "top", 3);
    TextOut(hdc, 10, 140, "partly", 6);
    TextOut(hdc, 10, 180, "0_", 2);
    ReleaseDC(top, hdc);
    ASSERT_EQ(read(), (Lines{"top", "partly", "0_"}));

    host.clear_changes();
    platform::client_resized(top, 300, 150);
    EXPECT_EQ(read(), (Lines{"top", "partly"}));
    bool told = false;
    for (const auto& [changed, what] : host.changes())
        told = told || (changed == top && (what & platform::WindowChange::ScreenText));
    EXPECT_TRUE(told) << "the host hears that a line went";
    // Growing again uncovers white, not the old line.
    platform::client_resized(top, 300, 200);
    EXPECT_EQ(read(), (Lines{"top", "partly"}));
    platform::client_resized(top, 5, 200);
    EXPECT_EQ(read(), (Lines{})) << "a narrower area left of every line";
}

// A control without text of its own is read by the caption before it: a
// label ending left of it on its row first, else the caption nearest above
// it over its columns; drawn text and the static labels made before it
// count, but not a static made after it or showing a value beside a drawn
// caption.
TEST_F(Painting, AControlWithoutTextIsNamedByTheCaptionBeforeIt) {
    struct Label {
        const char* text;
        RECT place;
        bool drawn;                  // else a static child
        bool after_control = false;  // a static made after the control
    };
    struct Case {
        const char* what;
        std::vector<Label> labels;
        RECT control;
        const char* name;
    } cases[] = {
        {"a label beside",
         {{"Sampling Rate", {10, 30, 80, 42}, false}},
         {90, 28, 130, 42}, "Sampling Rate"},
        {"beside before above",
         {{"Sampling Rate", {10, 30, 80, 42}, false}, {"Packing Format", {0, 50, 50, 62}, false}},
         {52, 48, 150, 62}, "Packing Format"},
        {"above, its colon left out",
         {{"Open File Name:", {2, 4, 78, 14}, false}},
         {2, 18, 146, 30}, "Open File Name"},
        {"the lowest row above, leftmost on it",
         {{"Open File Name:", {2, 4, 78, 14}, false}, {"Files in", {2, 40, 40, 50}, false},
          {"/home", {44, 40, 142, 52}, false}},
         {2, 54, 72, 112}, "Files in"},
        {"a drawn caption above",
         {{"Rate:", {10, 10, 60, 26}, true}},
         {0, 30, 300, 44}, "Rate"},
        {"a label in other columns, or below, names nothing",
         {{"Right", {200, 4, 260, 14}, false}, {"Below", {2, 60, 50, 70}, false}},
         {2, 18, 146, 30}, ""},
        {"a value beside a drawn caption is no caption",
         {{"Rate:", {10, 10, 60, 26}, true}, {"8000", {100, 10, 140, 26}, false}},
         {90, 30, 200, 44}, ""},
        {"a static made after the control is no caption",
         {{"8000", {100, 10, 140, 26}, false, true}},
         {90, 30, 200, 44}, ""},
    };
    for (const Case& c : cases) {
        std::vector<HWND> made;
        auto place = [&made](const RECT& r) {
            MoveWindow(made.back(), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        };
        auto make_statics = [&](bool after_control) {
            for (const Label& label : c.labels) {
                if (label.drawn || label.after_control != after_control) continue;
                made.push_back(Child("STATIC", label.text, WS_VISIBLE | SS_LEFT, 0xFFFF));
                place(label.place);
            }
        };
        HDC hdc = GetDC(top);
        for (const Label& label : c.labels)
            if (label.drawn)
                TextOut(hdc, label.place.left, label.place.top, label.text,
                        static_cast<int>(std::strlen(label.text)));
        ReleaseDC(top, hdc);
        make_statics(false);
        made.push_back(Child("EDIT", "", WS_VISIBLE | WS_BORDER, 7));
        place(c.control);
        const HWND control = made.back();
        make_statics(true);
        EXPECT_EQ(platform::accessible_name(control), c.name) << c.what;
        // The next case on a blank window.
        for (HWND child : made) DestroyWindow(child);
        hdc = GetDC(top);
        RECT all{0, 0, 300, 200};
        FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(top, hdc);
    }
}

}  // namespace
