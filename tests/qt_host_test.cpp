// The Qt host on Qt's offscreen platform: real widgets stand where the
// core puts its windows, the user's clicks, menu choices, scroll actions
// and close requests come back as the messages Windows would send, the
// program's drawing shows in the window, and message boxes keep the
// program's queue served while they are open.

#include "platform/qt_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "message_log.h"
#include "platform/module.h"
#include "platform/qt/message_box.h"
#include "platform/spy.h"
#include "platform/window_view.h"
#include "qt_fixture.h"
#include "test_support.h"
#include "win16.h"

namespace {

using corvane_test::Msg;

constexpr MENUITEMTEMPLATE kMenu[] = {
    {MF_POPUP, 0, "&File"},          {0, 12, "&Open"},
    {MF_SEPARATOR, 0, nullptr},      {MF_END, 15, "&Exit"},
    {MF_POPUP | MF_END, 0, "&Help"}, {MF_END, 41, "&About"},
};
const char* const kPicture[] = {"2 2 2 1", ". c #000000", "w c #FFFFFF", ".w", "w."};
const ICONTEMPLATE kIcon{kPicture};
constexpr RESOURCEENTRY kResources[] = {{RT_MENU, "PROBE", kMenu, 6},
                                        {RT_ICON, "PROBE", &kIcon, 1}};

// What the probe window paints: a word at the top left.
bool paint_text = false;

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && paint_text) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        TextOut(hdc, 5, 5, "Corvane", 7);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class QtHost : public corvane_test::QtFixture {
  protected:
    void SetUp() override {
        QtFixture::SetUp();
        paint_text = false;
        HINSTANCE instance = platform::load_module(kResources);
        WNDCLASS wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(instance, "PROBE");
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = "PROBE";
        wc.lpszClassName = "QtProbe";
        ASSERT_TRUE(RegisterClass(&wc));
        top = CreateWindow("QtProbe", "Qt Probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
        ASSERT_NE(top, 0);
    }

    static QWidget* Frame() { return TopLevel("Qt Probe"); }
    QPushButton* Button(const QString& text) {
        QWidget* frame = Frame();
        if (!frame) return nullptr;
        for (QPushButton* button : frame->findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }
    HWND Child(LPCSTR class_name, LPCSTR text, DWORD style, WORD id) {
        return CreateWindow(class_name, text, WS_CHILD | style, 0, 0, 0, 0, top, id, 1, nullptr);
    }
    std::vector<Msg> Commands(const platform::MessageSpy& spy) {
        return corvane_test::Logged(spy, {WM_COMMAND});
    }
    // The colour of a pixel of the window's client area as it is shown.
    static QColor Shown(QWidget* client, int x, int y) { return Grab(client).pixelColor(x, y); }

    HWND top = 0;
};

TEST_F(QtHost, ChildrenAreRealWidgetsWhereTheCorePutsThem) {
    HWND play = Child("BUTTON", "Play", WS_VISIBLE, 1);
    HWND start = Child("BUTTON", "Start", 0, 7);
    ShowWindow(top, SW_SHOWMAXIMIZED);
    MoveWindow(play, 128, 71, 64, 48, TRUE);
    MoveWindow(start, 256, 0, 64, 48, TRUE);
    Pump();
    QPushButton* button = Button("Play");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(128, 71, 64, 48));
    EXPECT_TRUE(button->isVisible());
    ASSERT_NE(Button("Start"), nullptr);
    EXPECT_FALSE(Button("Start")->isVisible());
    ShowWindow(start, SW_SHOWNORMAL);
    Pump(1);
    EXPECT_TRUE(Button("Start")->isVisible());
    // The client area the core knows is the widget's.
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(QSize(client.right, client.bottom), button->parentWidget()->size());
    EXPECT_GT(client.right, 0);
    // A maximised window covers the screen's free area.
    QWidget* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameGeometry(), frame->screen()->availableGeometry());
    EXPECT_FALSE(frame->windowIcon().isNull());
}

TEST_F(QtHost, AClickOnAButtonSendsTheCommandUnlessItIsDisabled) {
    HWND play = Child("BUTTON", "Play", WS_VISIBLE, 1);
    ShowWindow(top, SW_SHOWNORMAL);
    MoveWindow(play, 10, 10, 64, 48, TRUE);
    Pump();
    platform::MessageSpy spy;
    Button("Play")->click();
    Pump(1);
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_COMMAND, 1, MAKELONG(play, BN_CLICKED)}}),
                    Commands(spy));
    EnableWindow(play, FALSE);
    Pump(1);
    EXPECT_FALSE(Button("Play")->isEnabled());
    spy.clear();
    Button("Play")->click();
    Pump(1);
    EXPECT_TRUE(Commands(spy).empty());
}

// A top-level window the core disables (as a modal dialog or box does to
// its owner) takes no click, key or menu, but is drawn as it was: Windows
// 3.0 greys nothing of it.  Enabled again, it takes input again.
TEST_F(QtHost, ADisabledWindowTakesNoInputAndIsNotGreyed) {
    HWND play = Child("BUTTON", "Play", WS_VISIBLE | WS_TABSTOP, 1);
    ShowWindow(top, SW_SHOWNORMAL);
    MoveWindow(play, 10, 10, 64, 48, TRUE);
    Pump();
    QPushButton* button = Button("Play");
    ASSERT_NE(button, nullptr);
    QMenuBar* bar = Frame()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const QImage drawn = Grab(button), bar_drawn = Grab(bar);
    const QPoint file = bar->actionGeometry(bar->actions()[0]).center();

    EnableWindow(top, FALSE);
    Pump(1);
    platform::MessageSpy spy;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, file);
    Pump(1);
    EXPECT_TRUE(Commands(spy).empty()) << "the button took input";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the File menu opened";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(Grab(button), drawn) << "the button is drawn otherwise";
    EXPECT_EQ(Grab(bar), bar_drawn) << "the menu bar is drawn otherwise";

    EnableWindow(top, TRUE);
    Pump(1);
    QTest::mouseClick(button, Qt::LeftButton);
    Pump(1);
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_COMMAND, 1, MAKELONG(play, BN_CLICKED)}}), Commands(spy));
}

TEST_F(QtHost, MenuItemsSendTheirIdentifiersAndGrayedPopupsShowGrayed) {
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    QMenuBar* bar = Frame()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* action : bar->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Help"}));
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();  // items are read as the popup opens
    QStringList items;
    for (QAction* action : file->actions()) items << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(items, (QStringList{"&Open", "-", "&Exit"}));

    platform::MessageSpy spy;
    file->actions()[0]->trigger();
    Pump(1);
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_COMMAND, 12, 0}}), Commands(spy));

    EnableMenuItem(GetMenu(top), 0, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(top);
    Pump(1);
    EXPECT_FALSE(bar->actions()[0]->isEnabled());
    EXPECT_TRUE(bar->actions()[1]->isEnabled());
}

TEST_F(QtHost, ClosingTheFrameSendsTheCloseThroughTheProgram) {
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    platform::MessageSpy spy;
    Frame()->close();
    Pump();
    EXPECT_MESSAGES(
        (std::vector<Msg>{
            {top, WM_SYSCOMMAND, SC_CLOSE, 0}, {top, WM_CLOSE, 0, 0}, {top, WM_DESTROY, 0, 0}}),
        corvane_test::Logged(spy, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(QtHost, TheScrollBarMovesOnlyWhenTheProgramMovesIt) {
    HWND scroll = Child("SCROLLBAR", nullptr, WS_VISIBLE | SBS_HORZ, 5);
    ShowWindow(top, SW_SHOWNORMAL);
    MoveWindow(scroll, 0, 100, 200, 17, TRUE);
    SetScrollRange(scroll, SB_CTL, 0, 211, FALSE);
    SetScrollPos(scroll, SB_CTL, 131, TRUE);
    Pump();
    QScrollBar* bar = Frame()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 211);
    EXPECT_EQ(bar->value(), 131);

    platform::MessageSpy spy;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar->value(), 131);
    EXPECT_EQ(bar->sliderPosition(), 131);
    // Dragging the thumb: it follows the mouse, is reported as it goes,
    // and goes back when let go.
    bar->setSliderDown(true);
    bar->setSliderPosition(150);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Pump(1);
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_HSCROLL, SB_LINEDOWN, MAKELONG(0, scroll)},
                                      {top, WM_HSCROLL, SB_PAGEUP, MAKELONG(0, scroll)},
                                      {top, WM_HSCROLL, SB_THUMBTRACK, MAKELONG(150, scroll)},
                                      {top, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(150, scroll)},
                                      {top, WM_HSCROLL, SB_ENDSCROLL, MAKELONG(0, scroll)}}),
                    corvane_test::Logged(spy, {WM_HSCROLL}));
    EXPECT_EQ(bar->value(), 131);
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 131);
    SetScrollPos(scroll, SB_CTL, 150, TRUE);
    Pump(1);
    EXPECT_EQ(bar->value(), 150);
}

TEST_F(QtHost, DrawingOutsideAPaintStaysUntilTheNextErasingRepaint) {
    ShowWindow(top, SW_SHOWNORMAL);
    HWND button = Child("BUTTON", "Play", WS_VISIBLE, 1);
    MoveWindow(button, 200, 200, 10, 10, TRUE);
    Pump();
    QWidget* client = Button("Play")->parentWidget();
    HDC hdc = GetDC(top);
    MoveTo(hdc, 0, 3);
    LineTo(hdc, 50, 3);
    ReleaseDC(top, hdc);
    Pump(1);
    EXPECT_EQ(Shown(client, 10, 3), QColor(Qt::black));
    EXPECT_EQ(Shown(client, 50, 3), QColor(Qt::white)) << "the end point is left out";
    EXPECT_EQ(Shown(client, 10, 4), QColor(Qt::white));
    // A repaint that does not erase leaves it.
    InvalidateRect(top, nullptr, FALSE);
    Pump(1);
    EXPECT_EQ(Shown(client, 10, 3), QColor(Qt::black));
    // One that erases takes it away.
    InvalidateRect(top, nullptr, TRUE);
    Pump(1);
    EXPECT_EQ(Shown(client, 10, 3), QColor(Qt::white));
}

// The window's backing store, which Qt shows the window from, holds the
// program's drawing; what lies under a child is kept apart while the
// child is painted there, so hiding or moving the child shows the drawing
// again, in the store and in a grab alike.
TEST_F(QtHost, TheDrawingUnderAChildShowsWhenTheChildGoes) {
    ShowWindow(top, SW_SHOWNORMAL);
    HWND button = Child("BUTTON", "Play", WS_VISIBLE, 1);
    MoveWindow(button, 40, 20, 60, 30, TRUE);
    Pump();
    QWidget* client = Button("Play")->parentWidget();
    const auto stored = [client](int x, int y) {
        QWidget* frame = client->window();
        auto* store = static_cast<QImage*>(frame->backingStore()->paintDevice());
        const QPoint at = client->mapTo(frame, QPoint(x, y));
        return QColor(store->pixel(at));
    };
    HDC hdc = GetDC(top);
    const RECT band{0, 0, 200, 100};
    FillRect(hdc, &band, GetStockObject(GRAY_BRUSH));
    ReleaseDC(top, hdc);
    Pump(1);
    const QColor grey = Shown(client, 120, 35);
    ASSERT_NE(grey, QColor(Qt::white));
    const QColor under = Shown(client, 70, 35);
    EXPECT_NE(under, grey) << "the button stands over the drawing";
    EXPECT_EQ(stored(70, 35), under) << "the store shows what a grab shows";
    EXPECT_EQ(stored(120, 35), grey);
    // Moved away, the button leaves the drawing where it stood, and the
    // drawing under its new place is kept for when it goes again.
    MoveWindow(button, 120, 20, 60, 30, TRUE);
    Pump();
    EXPECT_EQ(Shown(client, 70, 35), grey);
    EXPECT_EQ(stored(70, 35), grey);
    EXPECT_NE(stored(150, 35), grey);
    ShowWindow(button, SW_HIDE);
    Pump();
    EXPECT_EQ(Shown(client, 150, 35), grey);
    EXPECT_EQ(stored(150, 35), grey);
    // A drawing while the button is hidden is there when it comes back
    // and goes again.
    hdc = GetDC(top);
    MoveTo(hdc, 0, 35);
    LineTo(hdc, 200, 35);
    ReleaseDC(top, hdc);
    ShowWindow(button, SW_SHOWNORMAL);
    Pump();
    EXPECT_NE(stored(150, 35), QColor(Qt::black));
    ShowWindow(button, SW_HIDE);
    Pump();
    EXPECT_EQ(Shown(client, 150, 35), QColor(Qt::black));
    EXPECT_EQ(stored(150, 35), QColor(Qt::black));
    EXPECT_EQ(stored(150, 36), grey);
}

// A change of height alone keeps the image's rows where they are; rows
// given back after a shrink are the background again, so an erase, which
// writes only what differs from a row's background, finds them white.
TEST_F(QtHost, RowsAWindowGetsBackAfterAShrinkAreWhite) {
    ShowWindow(top, SW_SHOWNORMAL);
    HWND button = Child("BUTTON", "Play", WS_VISIBLE, 1);
    MoveWindow(button, 300, 0, 10, 10, TRUE);
    Frame()->resize(320, 200 + Frame()->findChild<QMenuBar*>()->height());
    Pump();
    QWidget* client = Button("Play")->parentWidget();
    ASSERT_EQ(client->size(), QSize(320, 200));
    HDC hdc = GetDC(top);
    for (int y : {20, 150, 190}) {
        MoveTo(hdc, 0, y);
        LineTo(hdc, 100, y);
    }
    ReleaseDC(top, hdc);
    Pump(1);
    ASSERT_EQ(Shown(client, 10, 150), QColor(Qt::black));
    const int bar = Frame()->findChild<QMenuBar*>()->height();
    Frame()->resize(320, 120 + bar);
    Pump();
    ASSERT_EQ(client->size(), QSize(320, 120));
    Frame()->resize(320, 200 + bar);
    Pump();
    ASSERT_EQ(client->size(), QSize(320, 200));
    for (int y : {20, 150, 190}) EXPECT_EQ(Shown(client, 10, y), QColor(Qt::white)) << y;
    // And what is drawn there now shows.
    hdc = GetDC(top);
    MoveTo(hdc, 0, 190);
    LineTo(hdc, 100, 190);
    ReleaseDC(top, hdc);
    Pump(1);
    EXPECT_EQ(Shown(client, 10, 190), QColor(Qt::black));
    EXPECT_EQ(Shown(client, 10, 150), QColor(Qt::white));
}

TEST_F(QtHost, TheProgramsPaintShowsAndItsMetricsAreTheFonts) {
    paint_text = true;
    ShowWindow(top, SW_SHOWNORMAL);
    HWND button = Child("BUTTON", "Play", WS_VISIBLE, 1);
    MoveWindow(button, 300, 300, 10, 10, TRUE);
    Pump();
    QWidget* client = Button("Play")->parentWidget();
    const QImage shown = Grab(client);
    HDC hdc = GetDC(top);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    ReleaseDC(top, hdc);
    EXPECT_EQ(tm.tmHeight, QFontMetrics(client->font()).height());
    EXPECT_GT(tm.tmAveCharWidth, 0);
    int dark = 0;
    for (int y = 5; y < 5 + tm.tmHeight; ++y)
        for (int x = 5; x < 5 + 7 * tm.tmMaxCharWidth && x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "the text is on the screen";
    EXPECT_EQ(QColor(shown.pixel(5, 5 + tm.tmHeight + 3)), QColor(Qt::white))
        << "below it is the background";
}

TEST_F(QtHost, AWindowResizedByTheDesktopHearsWmSizeAndRepaints) {
    ShowWindow(top, SW_SHOWNORMAL);
    HWND button = Child("BUTTON", "Play", WS_VISIBLE, 1);
    Pump();
    QWidget* client = Button("Play")->parentWidget();
    platform::MessageSpy spy;
    Frame()->resize(333, 222 + Frame()->findChild<QMenuBar*>()->height());
    Pump();
    RECT rect;
    GetClientRect(top, &rect);
    EXPECT_EQ(QSize(rect.right, rect.bottom), client->size());
    EXPECT_EQ(rect.right, 333);
    auto sizes = corvane_test::Logged(spy, {WM_SIZE, WM_PAINT});
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], (Msg{top, WM_SIZE, SIZE_RESTORED, MAKELONG(333, client->height())}));
    EXPECT_EQ(sizes[1].message, static_cast<UINT>(WM_PAINT));
    (void)button;
}

// A drawing made after the desktop resized the window but before Qt has
// made the window's backing store at the new size goes nowhere, instead of
// into an image of its own for the whole window: the window is repainted
// whole once Qt has painted it, and what it shows then is that repaint.
TEST_F(QtHost, ADrawingBeforeTheNewStoreIsRepaintedWhole) {
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    QWidget* client = ClientArea(Frame());
    ASSERT_NE(client, nullptr);
    Frame()->resize(300, 200 + Frame()->findChild<QMenuBar*>()->height());
    ASSERT_NE(Frame()->backingStore()->size(), Frame()->size()) << "Qt makes the store at its paint";
    platform::MessageSpy spy;
    HDC hdc = GetDC(top);
    MoveTo(hdc, 0, 3);
    LineTo(hdc, 50, 3);
    ReleaseDC(top, hdc);
    Pump();
    EXPECT_EQ(Frame()->backingStore()->size(), Frame()->size());
    auto paints = corvane_test::Logged(spy, {WM_PAINT, WM_ERASEBKGND});
    ASSERT_GE(paints.size(), 2u) << "the window is repainted";
    EXPECT_EQ(paints[0].message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(paints[1].message, static_cast<UINT>(WM_ERASEBKGND)) << "and erased";
    EXPECT_EQ(Shown(client, 10, 3), QColor(Qt::white)) << "the repaint erased";
    auto* store = static_cast<QImage*>(Frame()->backingStore()->paintDevice());
    EXPECT_EQ(QColor(store->pixel(client->mapTo(Frame(), QPoint(10, 3)))), QColor(Qt::white));
}

TEST_F(QtHost, AMessageBoxKeepsTheQueueServedAndItsOwnerDisabled) {
    paint_text = true;
    ShowWindow(top, SW_SHOWNORMAL);
    Pump();
    struct Case {
        UINT type;
        int press;  // 0: Escape
        int answer;
    } cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_YESNOCANCEL, IDNO, IDNO},
        {MB_YESNOCANCEL, 0, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY, IDRETRY},
        {MB_OK, 0, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", button " << c.press);
        platform::MessageSpy spy;
        SetTimer(top, 1, 10, nullptr);
        InvalidateRect(top, nullptr, TRUE);
        bool owner_disabled = false, owner_greyed = true, owner_took_click = true, seen = false;
        QString text;
        QTimer::singleShot(150, [&] {
            auto* box = dynamic_cast<platform::MessageBoxWindow*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = true;
            text = box->text();
            // Disabled to the core, and taking no click, but drawn as it
            // was: Windows 3.0 greys nothing of a disabled window.
            owner_disabled = !IsWindowEnabled(top);
            QMenuBar* bar = Frame()->findChild<QMenuBar*>();
            owner_greyed = !bar->isEnabled() || !ClientArea(Frame())->isEnabled();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions()[0]).center());
            owner_took_click = QApplication::activePopupWidget() != nullptr;
            if (c.press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(MessageBox(top, "Voice driver not found!", "Corvane Error", c.type | MB_ICONSTOP),
                  c.answer);
        KillTimer(top, 1);
        EXPECT_TRUE(seen);
        EXPECT_EQ(text, "Voice driver not found!");
        EXPECT_TRUE(owner_disabled);
        EXPECT_FALSE(owner_greyed);
        EXPECT_FALSE(owner_took_click) << "its menu opened under the box";
        EXPECT_TRUE(IsWindowEnabled(top)) << "enabled again";
        auto served = corvane_test::Logged(spy, {WM_PAINT, WM_TIMER});
        EXPECT_TRUE(std::count_if(served.begin(), served.end(),
                                  [](const Msg& m) { return m.message == WM_PAINT; }) >= 1);
        EXPECT_TRUE(std::count_if(served.begin(), served.end(),
                                  [](const Msg& m) { return m.message == WM_TIMER; }) >= 2);
    }
}

}  // namespace
