// The Qt host's scroll bar as a Windows program meets it: real mouse
// presses on the bar's arrows, page areas and thumb send the SB_ codes and
// the bar moves only when the program moves it; the bar takes no focus and
// stands at the host's SM_CYHSCROLL; it is drawn, and takes its clicks,
// as Windows lays a bar out.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "message_log.h"
#include "platform/controls/scroll_bar.h"
#include "platform/host.h"
#include "platform/spy.h"
#include "platform/window_view.h"
#include "qt_fixture.h"
#include "win16.h"

namespace {

using corvane_test::Msg;

// Drives a real QScrollBar with synthetic mouse and wheel events and checks the result from both
// sides: the WM_HSCROLL messages the parent window receives, and the state and pixels of the
// widget. The fixture creates the bar through the Windows calls, then finds the Qt widget behind
// it, so each test can act on one side and look at the other. A test takes its click point from
// the style, records with a spy created just before the input, and pumps events before comparing.
// Every test starts from range 0 to 211 and position 131.
class QtScrollBar : public corvane_test::QtFixture {
  protected:
    void SetUp() override {
        QtFixture::SetUp();
        top = OpenPlainWindow("Scroll Probe", 500, 300);
        ASSERT_NE(top, 0);
        // Created with no size because the height comes from the metric read next; MoveWindow then
        // gives it its 400 pixels of length.
        scroll = CreateWindow("SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0,
                              top, 5, 1, nullptr);
        S = GetSystemMetrics(SM_CYHSCROLL);
        MoveWindow(scroll, 0, 100, 400, S, TRUE);
        SetScrollRange(scroll, SB_CTL, 0, 211, FALSE);
        SetScrollPos(scroll, SB_CTL, 131, TRUE);
        // Let the pending events run before the widget is looked up and its geometry used.
        Pump();
        bar = TopLevel("Scroll Probe")->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
    }

    // The middle of one of the bar's parts, as the style lays it out.
    QPoint Centre(QStyle::SubControl part) {
        // Rebuilt from the bar's present state on each call, so the point follows the thumb after
        // a SetScrollPos. A point taken before the bar moves may lie in another part afterwards.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    }
    // Keeps the WM_HSCROLL entries alone, so paint or mouse messages logged in between don't
    // disturb the exact comparisons.
    std::vector<Msg> Scrolls(const platform::MessageSpy& spy) {
        return corvane_test::Logged(spy, {WM_HSCROLL});
    }
    // The lParam of a 16-bit WM_HSCROLL: the position in the low word, the bar's handle in the
    // high word. The code travels in wParam.
    LPARAM At(WORD position) const { return MAKELONG(position, scroll); }

    HWND top = 0, scroll = 0;
    int S = 0;
    QScrollBar* bar = nullptr;
};

TEST_F(QtScrollBar, ClicksOnArrowsAndPageAreasSendTheirCodesThenEndScroll) {
    struct Case {
        const char* what;
        QStyle::SubControl part;
        WPARAM code;
    } cases[] = {{"right arrow", QStyle::SC_ScrollBarAddLine, SB_LINEDOWN},
                 {"left arrow", QStyle::SC_ScrollBarSubLine, SB_LINEUP},
                 {"page area right of the thumb", QStyle::SC_ScrollBarAddPage, SB_PAGEDOWN},
                 {"page area left of the thumb", QStyle::SC_ScrollBarSubPage, SB_PAGEUP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint where = Centre(c.part);
        // A new spy for each case, so the expected list holds just this click's two messages.
        platform::MessageSpy spy;
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, where);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, where);
        Pump(1);
        // Position is 0 here even though the bar stands at 131: these codes carry none, unlike the
        // thumb codes.
        EXPECT_MESSAGES((std::vector<Msg>{{top, WM_HSCROLL, c.code, At(0)},
                                          {top, WM_HSCROLL, SB_ENDSCROLL, At(0)}}),
                        Scrolls(spy));
        EXPECT_EQ(bar->value(), 131) << "the program did not move it";
        // Qt keeps the slider position apart from the value, and it can run ahead of it, so both
        // are checked.
        EXPECT_EQ(bar->sliderPosition(), 131);
        EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 131);
    }
    SetScrollPos(scroll, SB_CTL, 132, TRUE);
    Pump(1);
    EXPECT_EQ(bar->value(), 132) << "the program moves it";
}

TEST_F(QtScrollBar, DraggingTheThumbTracksThenSetsItsPositionOnRelease) {
    const QPoint thumb = Centre(QStyle::SC_ScrollBarSlider);
    // Far enough to change the position without reaching the end. With S at 16, the thumb has 400
    // - 3 * 16 = 352 pixels of travel for 211 steps, so 40 pixels are about 24 positions.
    const QPoint further = thumb + QPoint(40, 0);
    platform::MessageSpy spy;
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb);
    // A move has no button that caused it, hence NoButton, but the held left button must be in the
    // second argument for the bar to see a drag.
    QMouseEvent move(QEvent::MouseMove, further, bar->mapToGlobal(further), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    // Read before the release, which puts the slider back to 131; both thumb messages must carry
    // this value.
    const int dragged = bar->sliderPosition();
    EXPECT_GT(dragged, 131) << "the thumb follows the mouse while dragged";
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, further);
    Pump(1);
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_HSCROLL, SB_THUMBTRACK, At(dragged)},
                                      {top, WM_HSCROLL, SB_THUMBPOSITION, At(dragged)},
                                      {top, WM_HSCROLL, SB_ENDSCROLL, At(0)}}),
                    Scrolls(spy));
    EXPECT_EQ(bar->sliderPosition(), 131) << "back where the program has it";
    EXPECT_EQ(bar->value(), 131);
}

// A thumb dragged far from the bar shows back where the drag began, and
// the program hears it there; brought back, it follows the mouse again; let
// go far away, it sets the place it began at.
TEST_F(QtScrollBar, AThumbDraggedFarFromTheBarGoesBackToWhereItBegan) {
    const QPoint thumb = Centre(QStyle::SC_ScrollBarSlider);
    const QPoint further = thumb + QPoint(60, 0);
    auto move_to = [this](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    };
    platform::MessageSpy spy;
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb);
    move_to(further);
    const int dragged = bar->sliderPosition();
    ASSERT_GT(dragged, 131);
    // Two thicknesses from the bar is near enough; further is not.
    const int x = further.x();
    move_to(QPoint(x, S + 2 * S - 1));
    EXPECT_EQ(bar->sliderPosition(), dragged) << "still near the bar";
    move_to(QPoint(x, S + 2 * S));
    EXPECT_EQ(bar->sliderPosition(), 131) << "too far below";
    move_to(QPoint(x, -2 * S));
    EXPECT_EQ(bar->sliderPosition(), dragged) << "back near it, above";
    move_to(QPoint(x, -2 * S - 1));
    EXPECT_EQ(bar->sliderPosition(), 131) << "too far above";
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, -2 * S - 1));
    Pump(1);
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_HSCROLL, SB_THUMBTRACK, At(dragged)},
                                      {top, WM_HSCROLL, SB_THUMBTRACK, At(131)},
                                      {top, WM_HSCROLL, SB_THUMBTRACK, At(dragged)},
                                      {top, WM_HSCROLL, SB_THUMBTRACK, At(131)},
                                      {top, WM_HSCROLL, SB_THUMBPOSITION, At(131)},
                                      {top, WM_HSCROLL, SB_ENDSCROLL, At(0)}}),
                    Scrolls(spy));
    EXPECT_EQ(bar->sliderPosition(), 131);
}

// A window that pages its bar as a program does: 16 a page, within 0..211.
LRESULT PagingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL && (wParam == SB_PAGEDOWN || wParam == SB_PAGEUP)) {
        const HWND bar = static_cast<HWND>(HIWORD(lParam));
        const int pos = GetScrollPos(bar, SB_CTL) + (wParam == SB_PAGEDOWN ? 16 : -16);
        SetScrollPos(bar, SB_CTL, std::clamp(pos, 0, 211), TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A page area held down pages until the thumb reaches the pointer, and no
// further while the button stays down; let go, the bar ends the scroll.
TEST_F(QtScrollBar, AHeldPageAreaPagesUntilTheThumbReachesThePointer) {
    const WNDCLASS wc{.lpfnWndProc = PagingProc, .hInstance = 1, .lpszClassName = "QtPagingWindow"};
    ASSERT_TRUE(RegisterClass(&wc));
    HWND pager = CreateWindow("QtPagingWindow", "Paging Probe", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, 0, 0, 1,
                              nullptr);
    ShowWindow(pager, SW_SHOWNORMAL);
    HWND paged = CreateWindow("SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 100, 400, S, pager, 5,
                              1, nullptr);
    SetScrollRange(paged, SB_CTL, 0, 211, FALSE);
    struct Case {
        const char* what;
        int from, pointer;  // the thumb's place and the pointer's, along the bar
    } cases[] = {{"right of the thumb", 40, 330}, {"left of it", 200, 60}, {"near the end", 131, 400 - S - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetScrollPos(paged, SB_CTL, c.from, TRUE);
        Pump(1);
        auto* shown = TopLevel("Paging Probe")->findChild<QScrollBar*>();
        ASSERT_NE(shown, nullptr);
        // Where the core's paging stops: the first place at which the
        // pointer is no longer over the page area it pressed.
        const bool down = c.pointer > platform::scroll_bar_parts(400, S, 0, 211, c.from).thumb->begin;
        const platform::ScrollBarPart area = down ? platform::ScrollBarPart::PageDown : platform::ScrollBarPart::PageUp;
        int expected = c.from, pages = 0;
        while (platform::page_repeat_goes_on(platform::scroll_bar_parts(400, S, 0, 211, expected), area,
                                             c.pointer, true)) {
            expected = std::clamp(expected + (down ? 16 : -16), 0, 211);
            ++pages;
        }
        ASSERT_GE(pages, 2) << "the case pages more than once";
        platform::MessageSpy spy;
        const QPoint at(c.pointer, S / 2);
        QTest::mousePress(shown, Qt::LeftButton, Qt::NoModifier, at);
        // Paged at the press, then every repeat until the place is reached.
        for (int i = 0; i < 400 && GetScrollPos(paged, SB_CTL) != expected; ++i) Pump(1);
        EXPECT_EQ(GetScrollPos(paged, SB_CTL), expected);
        // Held on: nothing more, the thumb being at the pointer.
        const DWORD until = GetCurrentTime() + 4 * platform::kScrollRepeatMs + platform::kScrollFirstRepeatMs;
        while (GetCurrentTime() < until) Pump(1);
        EXPECT_EQ(GetScrollPos(paged, SB_CTL), expected);
        QTest::mouseRelease(shown, Qt::LeftButton, Qt::NoModifier, at);
        Pump(1);
        const std::vector<Msg> scrolls = corvane_test::Logged(spy, {WM_HSCROLL});
        ASSERT_EQ(scrolls.size(), static_cast<std::size_t>(pages) + 1);
        for (int i = 0; i < pages; ++i) EXPECT_EQ(scrolls[i].wParam, down ? SB_PAGEDOWN : SB_PAGEUP);
        EXPECT_EQ(scrolls.back().wParam, SB_ENDSCROLL);
        EXPECT_EQ(shown->sliderPosition(), expected);
    }
    DestroyWindow(pager);
}

TEST_F(QtScrollBar, TheBarTakesNoFocusAndStandsAtTheHostsHeight) {
    EXPECT_EQ(S, bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(S, 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 100, 400, S));
    EXPECT_EQ(bar->grab().height(), S) << "drawn at that height";
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    QWidget* client = bar->parentWidget();
    client->setFocus();
    // Whatever has the focus after the request is the reference; the click must leave it
    // unchanged.
    QWidget* focused = QApplication::focusWidget();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(QStyle::SC_ScrollBarAddLine));
    Pump(1);
    EXPECT_NE(QApplication::focusWidget(), bar);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // Keys never reach a bar without focus; the wheel does nothing.
    platform::MessageSpy spy;
    // An angle delta of -120 is one notch towards the user, which a plain QScrollBar would answer
    // by scrolling.
    QWheelEvent wheel(QPointF(10, 5), bar->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    Pump(1);
    EXPECT_TRUE(Scrolls(spy).empty());
    EXPECT_EQ(bar->value(), 131);
}

// Arrow boxes at both ends, the thumb box where the core places it for the
// position, grey trough between: drawn so, and pressed so.
TEST_F(QtScrollBar, TheBarIsDrawnAsWindowsDrawsOneWithItsPartsWhereTheCorePutsThem) {
    for (int position : {0, 131, 211}) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        SetScrollPos(scroll, SB_CTL, position, TRUE);
        Pump(1);
        const platform::ScrollBarParts parts = platform::scroll_bar_parts(400, S, 0, 211, position);
        ASSERT_TRUE(parts.thumb);
        EXPECT_EQ(parts.line_up, (platform::Span{0, S}));
        EXPECT_EQ(parts.line_down, (platform::Span{400 - S, 400}));
        const int mid = S / 2;
        EXPECT_EQ(Centre(QStyle::SC_ScrollBarSlider),
                  QRect(parts.thumb->begin, 0, S, S).center()) << "pressed where it is drawn";
        EXPECT_EQ(Centre(QStyle::SC_ScrollBarSubLine), QRect(0, 0, S, S).center());
        EXPECT_EQ(Centre(QStyle::SC_ScrollBarAddLine), QRect(400 - S, 0, S, S).center());
        const QImage image = bar->grab().toImage();
        auto at = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
        const QRgb grey = 0xC0C0C0, black = 0x000000, white = 0xFFFFFF;
        // The trough, before and after the thumb.
        if (!parts.page_up.empty()) {
            EXPECT_EQ(at((parts.page_up.begin + parts.page_up.end) / 2, mid), grey);
        }
        if (!parts.page_down.empty()) {
            EXPECT_EQ(at((parts.page_down.begin + parts.page_down.end) / 2, mid), grey);
        }
        // The thumb box: a black border, raised inside it, a grey face.
        EXPECT_EQ(at(parts.thumb->begin, mid), black);
        EXPECT_EQ(at(parts.thumb->end - 1, mid), black);
        EXPECT_EQ(at(parts.thumb->begin + 1, mid), white) << "lit from the top left";
        EXPECT_EQ(at(parts.thumb->end - 2, mid), 0x808080u) << "shaded at the bottom right";
        EXPECT_EQ(at(parts.thumb->begin + S / 2, mid), grey);
        // The arrow boxes: bordered, a black arrow in the middle.
        EXPECT_EQ(at(0, mid), black);
        EXPECT_EQ(at(S / 2, mid), black) << "the left arrow";
        EXPECT_EQ(at(400 - 1, mid), black);
        EXPECT_EQ(at(400 - S + S / 2, mid), black) << "the right arrow";
        EXPECT_EQ(at(2, 2), grey) << "the left box's face";
    }
}

}  // namespace
