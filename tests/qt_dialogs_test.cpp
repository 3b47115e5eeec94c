// Dialogs on the Qt host, on Qt's offscreen platform: a dialog from a
// template is a real window over its owner with its controls where the
// dialog units put them; radio buttons, check boxes, edits, lists and
// drop-down lists show the core's state and report the user's input; the
// dialog manager's keys go to the core and Qt's own handling of them never
// acts; the modal loop keeps the program's queue served.
//
// While a dialog runs, DialogBox's loop is the only loop: the test acts
// through steps that Qt timers run one by one, so that the program has
// handled what one step did before the next looks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <functional>

#include "app/reset.h"
#include "dialogs/file_open_dialog.h"
#include "message_log.h"
#include "platform/controls/list_box.h"
#include "platform/frame_move.h"
#include "platform/host.h"
#include "platform/module.h"
#include "platform/qt/message_box.h"
#include "platform/spy.h"
#include "platform/window_view.h"
#include "qt_fixture.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "test_support.h"
#include "win16.h"

namespace {

using corvane_test::Msg;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DLGITEMTEMPLATE kProbeItems[] = {
    {0xFFFF, "STATIC", "Open File Name:", 2, 4, 76, 10, kChild | SS_LEFT},
    {16, "EDIT", "", 2, 18, 144, 12, kChild | WS_BORDER | WS_TABSTOP},
    {18, "LISTBOX", "", 2, 54, 70, 58, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {1, "BUTTON", "OK", 158, 16, 35, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {2, "BUTTON", "Cancel", 157, 39, 35, 14, kChild | WS_TABSTOP},
    {19, "BUTTON", "File Type", 99, 62, 42, 49, kChild | BS_GROUPBOX},
    {20, "BUTTON", ".VOC", 106, 75, 25, 12, kChild | BS_RADIOBUTTON},
    {21, "BUTTON", ".SND", 105, 92, 32, 12, kChild | BS_RADIOBUTTON},
    {22, "BUTTON", "Loop", 150, 62, 40, 12, kChild | BS_CHECKBOX},
    {23, "BUTTON", "Auto", 150, 76, 40, 12, kChild | BS_AUTOCHECKBOX},
    {24, "COMBOBOX", "", 150, 92, 45, 30, kChild | CBS_DROPDOWNLIST},
};
constexpr UINT kProbeItemCount = sizeof kProbeItems / sizeof kProbeItems[0];
const DLGTEMPLATE kProbe = {WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                            10,
                            10,
                            202,
                            124,
                            "Probe Dialog",
                            kProbeItems,
                            kProbeItemCount};
const DLGTEMPLATE kProbeWithMenu = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    10,
                                    10,
                                    202,
                                    124,
                                    "Probe Dialog",
                                    kProbeItems,
                                    kProbeItemCount};
// Its place would put it far off the screen.
const DLGTEMPLATE kFarAway = {WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                              3000,
                              2000,
                              202,
                              124,
                              "Probe Dialog",
                              kProbeItems,
                              kProbeItemCount};
const RESOURCEENTRY kResources[] = {
    {RT_DIALOG, "PROBE", &kProbe, 1},
    {RT_DIALOG, "PROBEMENU", &kProbeWithMenu, 1},
    {RT_DIALOG, "FARAWAY", &kFarAway, 1},
};

// A name longer than the edit's limit of 10, which the program may still set.
constexpr const char* kLongName = "a-name-longer-than-the-limit.voc";

// What the dialog procedure does; tests change it.
struct Behaviour {
    bool check_radios = true;  // CheckRadioButton on a click of 20 or 21
    bool end_on_cancel = true;
    int cancel_result = 0;  // what Cancel gives EndDialog
    int list_entries = 3;
} behaviour;
std::vector<Msg> commands;  // the WM_COMMANDs the procedure got
HWND dialog = 0;

BOOL ProbeDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            dialog = hDlg;
            SendDlgItemMessage(hDlg, 16, EM_LIMITTEXT, 10, 0);
            SetDlgItemText(hDlg, 16, "*.VOC");
            CheckRadioButton(hDlg, 20, 21, 20);
            for (int i = 0; i < behaviour.list_entries; ++i) {
                const std::string entry = i == 1 ? kLongName : "take" + std::to_string(i) + ".voc";
                SendDlgItemMessage(hDlg, 18, LB_ADDSTRING, 0, MAKELPSTR(entry.c_str()));
            }
            SendDlgItemMessage(hDlg, 18, LB_ADDSTRING, 0, MAKELPSTR("[sub]"));
            SendDlgItemMessage(hDlg, 18, LB_SETCURSEL, 0, 0);
            for (const char* rate : {"8000", "11025", "22050"})
                SendDlgItemMessage(hDlg, 24, CB_ADDSTRING, 0, MAKELPSTR(rate));
            SendDlgItemMessage(hDlg, 24, CB_SETCURSEL, 1, 0);
            commands.clear();  // the EN_CHANGE of the program's own text
            return TRUE;
        case WM_COMMAND:
            commands.push_back({hDlg, message, wParam, lParam});
            if (wParam == 2 && behaviour.end_on_cancel) EndDialog(hDlg, behaviour.cancel_result);
            if ((wParam == 20 || wParam == 21) && behaviour.check_radios)
                CheckRadioButton(hDlg, 20, 21, wParam);
            // The program puts the clicked entry into the edit, as the file
            // dialog does, whatever its length.
            if (wParam == 18 && HIWORD(lParam) == LBN_SELCHANGE) {
                char entry[64] = "";
                const auto index = SendDlgItemMessage(hDlg, 18, LB_GETCURSEL, 0, 0);
                if (index >= 0) {
                    auto view = platform::list_box_view(GetDlgItem(hDlg, 18));
                    std::snprintf(entry, sizeof entry, "%s", view->items[index].c_str());
                }
                SetDlgItemText(hDlg, 16, entry);
            }
            // A click on Loop empties the list.
            if (wParam == 22) SendDlgItemMessage(hDlg, 18, LB_RESETCONTENT, 0, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// A double-click as Qt delivers it: the second press comes as a press and
// as a double-click.
void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Dialog units to pixels with the font's base units, rounded.
int Across(int units, int base) {
    return static_cast<int>(std::lround(units * base / 4.0));
}
int Down(int units, int base) {
    return static_cast<int>(std::lround(units * base / 8.0));
}

class QtDialogs : public corvane_test::QtFixture {
  protected:
    void SetUp() override {
        QtFixture::SetUp();
        behaviour = Behaviour{};
        commands.clear();
        dialog = 0;
        instance = platform::load_module(kResources);
        owner = OpenPlainWindow("Dialog Owner", 600, 450, instance);
        ASSERT_NE(owner, 0);
    }

    // Runs the dialog; each step runs once the program has handled what
    // the one before did.  The last step should end the dialog; if it does
    // not, or steps are left when it ends, the test fails.
    int Run(LPCSTR name, std::vector<std::function<void()>> steps) {
        std::deque<std::function<void()>> left(steps.begin(), steps.end());
        bool overdue = false;
        int idle_rounds = 0;
        QTimer pacer;
        pacer.setInterval(30);
        QObject::connect(&pacer, &QTimer::timeout, [&] {
            if (!IsWindow(dialog) || !Frame() || !Frame()->isVisible()) return;
            if (!left.empty()) {
                auto step = std::move(left.front());
                left.pop_front();
                step();
            } else if (++idle_rounds > 50) {
                overdue = true;
                EndDialog(dialog, -2);
            }
        });
        pacer.start();
        const int result = DialogBox(instance, name, owner, ProbeDlgProc);
        EXPECT_FALSE(overdue) << "the dialog stayed open after the last step";
        EXPECT_TRUE(left.empty()) << left.size() << " steps did not run";
        return result;
    }

    // The dialog's frame while it is open.
    static QWidget* Frame() { return TopLevel("Probe Dialog"); }
    static QWidget* OwnerFrame() { return TopLevel("Dialog Owner"); }
    // The widget of type T that stands for control `id`: it sits where
    // the core put the control.
    template <class T>
    static T* Control(int id) {
        std::optional<platform::WindowView> view = platform::window_view(GetDlgItem(dialog, id));
        if (!view || !Frame()) return nullptr;
        const QPoint at(view->rect.left, view->rect.top);
        for (T* widget : Frame()->findChildren<T*>())
            if (widget->pos() == at) return widget;
        return nullptr;
    }
    static std::vector<Msg> CommandsFrom(int id) {
        std::vector<Msg> result;
        for (const Msg& m : commands)
            if (m.wParam == static_cast<WPARAM>(id)) result.push_back(m);
        return result;
    }
    static Msg Command(int id, WORD code) {
        return {dialog, WM_COMMAND, static_cast<WPARAM>(id),
                MAKELONG(GetDlgItem(dialog, id), code)};
    }
    static void ClickCancel() { Control<QPushButton>(2)->click(); }

    HINSTANCE instance = 0;
    HWND owner = 0;
};

TEST_F(QtDialogs, ADialogIsARealWindowOverItsOwnerWithItsControlsInDialogUnits) {
    const std::optional<platform::FontMetrics> font = platform::host()->dialog_font_metrics();
    ASSERT_TRUE(font);
    const int bx = font->average_char_width, by = font->height;
    ASSERT_GT(bx, 0);
    ASSERT_GT(by, 0);
    // Qt's own average of the letters, which the dialog units follow.
    const QFontMetrics qt_metrics(QApplication::font());
    EXPECT_NEAR(
        bx,
        qt_metrics.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52.0,
        0.5);

    SetTimer(owner, 1, 10, nullptr);
    platform::MessageSpy spy;
    bool checked = false;
    const int result = Run(
        "PROBE",
        {[&] {
             QWidget* frame = Frame();
             ASSERT_NE(frame, nullptr);
             EXPECT_TRUE(frame->isVisible());
             EXPECT_EQ(frame->windowModality(), Qt::WindowModal);
             EXPECT_EQ(frame->parentWidget(), OwnerFrame()) << "its owner's window";
             EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint) << "no system menu";
             // The client size and the place of the template, in the font's units,
             // from the owner's client area.
             QWidget* client = Control<QLineEdit>(16)->parentWidget();
             EXPECT_EQ(client->size(), QSize(Across(202, bx), Down(124, by)));
             std::optional<platform::WindowView> owner_view = platform::window_view(owner);
             QWidget* owner_area = nullptr;
             for (QWidget* child : OwnerFrame()->findChildren<QWidget*>())
                 if (child->size() == QSize(owner_view->client_width, owner_view->client_height))
                     owner_area = child;
             ASSERT_NE(owner_area, nullptr);
             EXPECT_EQ(frame->pos() - owner_area->mapToGlobal(QPoint(0, 0)),
                       QPoint(Across(10, bx), Down(10, by)));
             for (const DLGITEMTEMPLATE& item : kProbeItems) {
                 SCOPED_TRACE(item.text);
                 const QRect expected(Across(item.x, bx), Down(item.y, by), Across(item.cx, bx),
                                      Down(item.cy, by));
                 QWidget* shown = nullptr;
                 for (QWidget* widget : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                     if (widget->pos() == expected.topLeft()) shown = widget;
                 ASSERT_NE(shown, nullptr);
                 if (std::string(item.className) == "COMBOBOX") {
                     EXPECT_EQ(shown->width(), expected.width());
                     EXPECT_LT(shown->height(), expected.height())
                         << "one line; the list drops down";
                 } else if (std::string(item.className) == "LISTBOX") {
                     // Cut to the whole rows of the font's height, in its border.
                     EXPECT_EQ(shown->geometry(),
                               QRect(expected.topLeft(),
                                     QSize(expected.width(), platform::integral_list_height(
                                                                 expected.height(), by, 1))));
                     EXPECT_LT(shown->height(), expected.height()) << "the template's height holds part of a row";
                 } else {
                     EXPECT_EQ(shown->geometry(), expected);
                 }
                 EXPECT_TRUE(shown->isVisible());
             }
             // What each control is and says.
             EXPECT_EQ(Control<QLabel>(0xFFFF)->text(), "Open File Name:");
             EXPECT_EQ(Control<QLineEdit>(16)->text(), "*.VOC");
             EXPECT_TRUE(Control<QLineEdit>(16)->hasFrame());
             EXPECT_EQ(Control<QPushButton>(1)->text(), "OK");
             EXPECT_TRUE(Control<QPushButton>(1)->isDefault());
             EXPECT_FALSE(Control<QPushButton>(2)->isDefault());
             // The group box: a black frame, its title on the top line.
             const QImage group = client->grab(Control<QWidget>(19)->geometry()).toImage();
             const int mid = group.height() / 2,
                       line = QFontMetrics(QApplication::font()).height() / 2;
             EXPECT_EQ(QColor(group.pixel(0, mid)), QColor(Qt::black)) << "left side";
             EXPECT_EQ(QColor(group.pixel(group.width() - 1, mid)), QColor(Qt::black))
                 << "right side";
             EXPECT_EQ(QColor(group.pixel(group.width() - 3, line)), QColor(Qt::black))
                 << "top line";
             EXPECT_EQ(QColor(group.pixel(3, mid)), QColor(Qt::white)) << "open inside";
             int title_ink = 0;
             for (int x = 0; x < group.width(); ++x)
                 for (int y = 0; y < line * 2; ++y) title_ink += qGray(group.pixel(x, y)) < 128;
             EXPECT_GT(title_ink, group.width() + 20) << "the title is written over the line";
             EXPECT_EQ(Control<QRadioButton>(20)->text(), ".VOC");
             EXPECT_EQ(Control<QCheckBox>(22)->text(), "Loop");
             // The group box lies under the radio buttons it encloses.
             const QObjectList stacking = client->children();
             EXPECT_LT(stacking.indexOf(Control<QWidget>(19)),
                       stacking.indexOf(Control<QRadioButton>(20)));
             EXPECT_LT(stacking.indexOf(Control<QWidget>(19)),
                       stacking.indexOf(Control<QRadioButton>(21)));
             // The first tab stop has the focus, its text selected for typing over.
             EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 16));
             EXPECT_EQ(frame->focusWidget(), Control<QLineEdit>(16));
             EXPECT_EQ(Control<QLineEdit>(16)->selectedText(), "*.VOC");
             // The owner takes no input meanwhile.
             EXPECT_FALSE(IsWindowEnabled(owner));
             InvalidateRect(owner, nullptr, TRUE);
             checked = true;
         },
         [] {}, [] {}, ClickCancel});
    KillTimer(owner, 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Frame(), nullptr) << "the frame went with the dialog";
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The modal loop kept the program's queue served.
    auto served = corvane_test::Logged(spy, {WM_PAINT, WM_TIMER});
    EXPECT_GE(std::count(served.begin(), served.end(), Msg{owner, WM_PAINT, 0, 0}), 1);
    EXPECT_GE(std::count_if(served.begin(), served.end(),
                            [&](const Msg& m) { return m.hwnd == owner && m.message == WM_TIMER; }),
              3);
}

TEST_F(QtDialogs, ADialogThatWouldLeaveTheScreenIsCentredOnItsOwner) {
    Run("FARAWAY", {[] {
                        QWidget* frame = Frame();
                        ASSERT_NE(frame, nullptr);
                        const QRect screen = frame->screen()->availableGeometry();
                        EXPECT_TRUE(screen.contains(frame->frameGeometry())) << "on the screen";
                        const QPoint off = frame->frameGeometry().center() -
                                           OwnerFrame()->frameGeometry().center();
                        EXPECT_LE(std::abs(off.x()), 2);
                        EXPECT_LE(std::abs(off.y()), 2);
                    },
                    ClickCancel});
}

// No close button from the window manager, with a system menu or without:
// the host draws the frame.  A double click on the system menu's box is its
// Close, which is Cancel, where the style has one; where it has none the
// place is caption, and a close request (the window manager's keys) is
// still Cancel.
TEST_F(QtDialogs, ACloseFromTheSystemMenuOrTheWindowManagerIsCancel) {
    struct Case {
        LPCSTR name;
        bool system_menu;
    } cases[] = {{"PROBE", false}, {"PROBEMENU", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        Msg cancel;
        std::vector<std::function<void()>> steps = {[&] {
            EXPECT_FALSE(Frame()->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_TRUE(Frame()->windowFlags() & Qt::FramelessWindowHint);
            cancel = Command(2, BN_CLICKED);
            const int inside = Frame()->contentsMargins().left() + 3;
            QTest::mouseDClick(Frame(), Qt::LeftButton, Qt::NoModifier, QPoint(inside, inside));
        }};
        if (!c.system_menu)
            steps.push_back([&] {
                EXPECT_TRUE(commands.empty()) << "no system menu to close it";
                Frame()->close();
            });
        const int result = Run(c.name, steps);
        EXPECT_EQ(result, 0);
        EXPECT_MESSAGES((std::vector<Msg>{cancel}), commands);
        // The double click's last release finds the dialog gone, so Qt still
        // holds the button down; let it go over a window that is there, or
        // the tests after this one see a drag in progress.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(OwnerFrame(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    }
}

TEST_F(QtDialogs, ADialogsFrameIsDrawnAsItsStyleSays) {
    struct Case {
        LPCSTR name;
        bool system_menu;
    } cases[] = {{"PROBE", false}, {"PROBEMENU", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.name, {[&] {
                         QWidget* frame = Frame();
                         ASSERT_NE(frame, nullptr);
                         EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
                         const QMargins edges = frame->contentsMargins();
                         EXPECT_GT(edges.left(), 0);
                         EXPECT_GT(edges.top(), edges.left()) << "the caption bar above";
                         std::optional<platform::WindowView> view = platform::window_view(dialog);
                         ASSERT_TRUE(view);
                         const QWidget* client = frame->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
                         ASSERT_NE(client, nullptr);
                         EXPECT_EQ(frame->size(), QSize(view->client_width + edges.left() + edges.right(),
                                                        view->client_height + edges.top() + edges.bottom()));
                         EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "not sized by the user";
                         const QImage image = frame->grab().toImage();
                         auto at = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
                         EXPECT_EQ(at(0, 0), 0x000000u) << "the frame's black edge";
                         EXPECT_EQ(at(1, edges.top() + 5), 0xC0C0C0u) << "its grey border";
                         const int inside = edges.left() + 3;
                         const QRgb caption = at(frame->width() - edges.right() - 3, edges.left() + 2);
                         EXPECT_TRUE(caption == 0x000080u || caption == 0xFFFFFFu) << std::hex << caption;
                         if (c.system_menu)
                             EXPECT_EQ(at(inside, inside), 0xC0C0C0u) << "the system menu's box";
                         else
                             EXPECT_EQ(at(inside, inside), caption) << "no system menu's box";
                     },
                     ClickCancel});
    }
}

// A drawn frame's system menu holds the core's entries.  Its Move moves
// the frame by the arrow keys until Enter, which the dialog never hears,
// and Escape puts it back; a press and release on the caption without a
// motion between them moves nothing.
TEST_F(QtDialogs, TheSystemMenusMoveMovesTheDialogAndATapOnTheCaptionNothing) {
    QPoint start;
    auto open_menu = [] {
        const int inside = Frame()->contentsMargins().left() + 3;
        QTest::mouseClick(Frame(), Qt::LeftButton, Qt::NoModifier, QPoint(inside, inside));
    };
    auto choose_move = [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no system menu";
        QStringList entries;
        for (QAction* action : menu->actions()) entries << action->text() + (action->isEnabled() ? "" : " (greyed)");
        EXPECT_EQ(entries, (QStringList{"&Move", "&Close\tAlt+F4"}));
        menu->actions()[0]->trigger();
    };
    auto keys = [](std::initializer_list<Qt::Key> pressed) {
        for (Qt::Key key : pressed) QTest::keyClick(Frame(), key);
    };
    constexpr int step = platform::FrameMove::kKeyStep;
    Run("PROBEMENU", {[&] {
                          QWidget* frame = Frame();
                          start = frame->pos();
                          const QPoint caption(frame->width() / 2, frame->contentsMargins().left() + 3);
                          QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, caption);
                          QTest::mouseMove(frame, caption + QPoint(50, 40));
                          EXPECT_EQ(frame->pos(), start) << "the tap moved the frame";
                          open_menu();
                      },
                      choose_move,
                      [&] {
                          keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Down});
                          EXPECT_EQ(Frame()->pos(), start + QPoint(2 * step, step));
                          keys({Qt::Key_Return});
                      },
                      [&] {
                          EXPECT_TRUE(commands.empty()) << "the move's Enter reached the dialog";
                          EXPECT_EQ(Frame()->pos(), start + QPoint(2 * step, step)) << "Enter keeps the place";
                          open_menu();
                      },
                      choose_move,
                      [&] {
                          keys({Qt::Key_Left, Qt::Key_Up, Qt::Key_Up});
                          EXPECT_EQ(Frame()->pos(), start + QPoint(step, -step));
                          keys({Qt::Key_Escape});
                          EXPECT_EQ(Frame()->pos(), start + QPoint(2 * step, step)) << "Escape puts it back";
                          EXPECT_TRUE(commands.empty()) << "the move's Escape reached the dialog";
                      },
                      ClickCancel});
}

// A message box's buttons are plain text, the core's labels, in its order,
// with no icon of the host's style; its frame is drawn too.
TEST_F(QtDialogs, AMessageBoxHasPlainTextButtonsAndADrawnFrame) {
    bool checked = false;
    QTimer pacer;
    pacer.setInterval(30);
    QObject::connect(&pacer, &QTimer::timeout, [&] {
        auto* box = dynamic_cast<platform::MessageBoxWindow*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || checked) return;
        checked = true;
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_GT(box->contentsMargins().top(), box->contentsMargins().left());
        std::vector<std::string> labels;
        for (QAbstractButton* button : box->buttons()) {
            labels.push_back(button->text().toStdString());
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"&Yes", "&No", "Cancel"})) << "in the core's order";
        EXPECT_EQ(box->button(IDYES)->text(), "&Yes");
        EXPECT_EQ(box->button(IDNO)->text(), "&No");
        EXPECT_EQ(box->button(IDCANCEL)->text(), "Cancel");
        box->button(IDNO)->click();
    });
    pacer.start();
    EXPECT_EQ(MessageBox(owner, "Save now?", "Corvane", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(checked);
}

TEST_F(QtDialogs, RadioButtonsAndCheckBoxesShowOnlyTheCoresCheck) {
    Run("PROBE",
        {[] {
             EXPECT_TRUE(Control<QRadioButton>(20)->isChecked());
             EXPECT_FALSE(Control<QRadioButton>(21)->isChecked());
             EXPECT_FALSE(Control<QRadioButton>(20)->autoExclusive());
             // The click asks the core; Qt checks nothing by itself.
             Control<QRadioButton>(21)->click();
             EXPECT_FALSE(Control<QRadioButton>(21)->isChecked());
             EXPECT_TRUE(Control<QRadioButton>(20)->isChecked());
         },
         [] {
             EXPECT_MESSAGES((std::vector<Msg>{Command(21, BN_CLICKED)}), CommandsFrom(21));
             EXPECT_TRUE(Control<QRadioButton>(21)->isChecked()) << "the program checked it";
             EXPECT_FALSE(Control<QRadioButton>(20)->isChecked());
             // A program that does not check it leaves it as it was.
             behaviour.check_radios = false;
             Control<QRadioButton>(20)->click();
         },
         [] {
             EXPECT_EQ(CommandsFrom(20).size(), 1u);
             EXPECT_FALSE(Control<QRadioButton>(20)->isChecked());
             EXPECT_TRUE(Control<QRadioButton>(21)->isChecked());
             // A plain check box waits for the program; an automatic
             // one is checked by the core.
             Control<QCheckBox>(22)->click();
             Control<QCheckBox>(23)->click();
             EXPECT_FALSE(Control<QCheckBox>(23)->isChecked()) << "not before the core";
         },
         [] {
             EXPECT_FALSE(Control<QCheckBox>(22)->isChecked());
             EXPECT_TRUE(Control<QCheckBox>(23)->isChecked());
             EXPECT_EQ(IsDlgButtonChecked(dialog, 23), 1u);
             SendDlgItemMessage(dialog, 22, BM_SETCHECK, 1, 0);
         },
         [] {
             EXPECT_TRUE(Control<QCheckBox>(22)->isChecked());
             ClickCancel();
         }});
}

TEST_F(QtDialogs, TypingReachesTheCoreWithEnChangeWithinTheLimit) {
    Run("PROBE", {[] {
                      // The selected pattern is typed over.
                      QTest::keyClicks(Control<QLineEdit>(16), "take1");
                      char text[32];
                      GetDlgItemText(dialog, 16, text, sizeof text);
                      EXPECT_STREQ(text, "take1") << "the core has the text at once";
                  },
                  [] {
                      EXPECT_MESSAGES((std::vector<Msg>(5, Command(16, EN_CHANGE))),
                                      CommandsFrom(16));
                      commands.clear();
                      // The limit of 10 stops the typing.
                      QTest::keyClicks(Control<QLineEdit>(16), "2345678");
                  },
                  [] {
                      char text[32];
                      GetDlgItemText(dialog, 16, text, sizeof text);
                      EXPECT_STREQ(text, "take123456");
                      EXPECT_EQ(Control<QLineEdit>(16)->text(), "take123456");
                      EXPECT_EQ(CommandsFrom(16).size(), 5u);
                      commands.clear();
                      // Deleting goes through too.
                      QTest::keyClick(Control<QLineEdit>(16), Qt::Key_Backspace);
                  },
                  [] {
                      EXPECT_EQ(Control<QLineEdit>(16)->text(), "take12345");
                      EXPECT_EQ(SendDlgItemMessage(dialog, 16, WM_GETTEXTLENGTH, 0, 0), 9);
                      EXPECT_MESSAGES((std::vector<Msg>{Command(16, EN_CHANGE)}), CommandsFrom(16));
                      // The program's text beyond the limit shows whole.
                      Control<QListWidget>(18)->setFocus();
                      QTest::keyClick(Control<QListWidget>(18), Qt::Key_Down);
                  },
                  [] {
                      EXPECT_EQ(Control<QLineEdit>(16)->text(), kLongName);
                      char text[64];
                      GetDlgItemText(dialog, 16, text, sizeof text);
                      EXPECT_STREQ(text, kLongName);
                      // A key that would make it longer is refused; the text stays.
                      QLineEdit* edit = Control<QLineEdit>(16);
                      edit->setFocus();
                      edit->end(false);
                      QTest::keyClick(edit, Qt::Key_X);
                      EXPECT_EQ(edit->text(), kLongName);
                      ClickCancel();
                  }});
}

TEST_F(QtDialogs, TheDialogManagersKeysGoToTheCoreAndQtsHandlingNeverActs) {
    behaviour.end_on_cancel = false;
    Run("PROBE", {[] { QTest::keyClick(Control<QLineEdit>(16), Qt::Key_Return); },
                  [] {
                      EXPECT_MESSAGES((std::vector<Msg>{Command(IDOK, BN_CLICKED)}), commands);
                      commands.clear();
                      QTest::keyClick(Control<QListWidget>(18), Qt::Key_Escape);
                  },
                  [] {
                      // Escape is the command 2 and closes nothing by itself.
                      EXPECT_MESSAGES((std::vector<Msg>{Command(IDCANCEL, BN_CLICKED)}), commands);
                      EXPECT_TRUE(Frame()->isVisible());
                      EXPECT_TRUE(IsWindow(dialog));
                      commands.clear();
                      // Tab goes among the tab stops: edit, OK, Cancel.
                      QTest::keyClick(Control<QLineEdit>(16), Qt::Key_Tab);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                      EXPECT_EQ(Frame()->focusWidget(), Control<QPushButton>(IDOK));
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Tab);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
                      EXPECT_EQ(Frame()->focusWidget(), Control<QPushButton>(IDCANCEL));
                      // Enter on the Cancel button presses Cancel, once: the
                      // core's press, not the button's own click besides.
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Return);
                  },
                  [] {
                      EXPECT_MESSAGES((std::vector<Msg>{Command(IDCANCEL, BN_CLICKED)}), commands);
                      commands.clear();
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Tab);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 16)) << "round to the first";
                      EXPECT_EQ(Frame()->focusWidget(), Control<QLineEdit>(16));
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL)) << "Shift+Tab goes back";
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                      behaviour.end_on_cancel = true;
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Escape);
                  }});
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(QtDialogs, EnterNeverPressesADisabledDefaultAndPressesAFocusedButtonOnce) {
    behaviour.end_on_cancel = false;
    Run("PROBE", {[] { EnableWindow(GetDlgItem(dialog, IDOK), FALSE); },
                  [] {
                      ASSERT_FALSE(Control<QPushButton>(IDOK)->isEnabled());
                      ASSERT_EQ(Frame()->focusWidget(), Control<QLineEdit>(16));
                      QTest::keyClick(Control<QLineEdit>(16), Qt::Key_Return);
                      QTest::keyClick(Control<QLineEdit>(16), Qt::Key_Enter, Qt::KeypadModifier);
                  },
                  [] {
                      EXPECT_MESSAGES(std::vector<Msg>{}, commands);  // OK is disabled
                      EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
                      QTest::keyClick(Control<QLineEdit>(16), Qt::Key_Return);
                  },
                  [] {
                      EXPECT_MESSAGES((std::vector<Msg>{Command(IDOK, BN_CLICKED)}), commands);
                      commands.clear();
                      // OK, Qt's default button, with the focus: the core's
                      // press alone, not the button's own click besides.
                      SetFocus(GetDlgItem(dialog, IDOK));
                  },
                  [] {
                      ASSERT_EQ(Frame()->focusWidget(), Control<QPushButton>(IDOK));
                      ASSERT_TRUE(Control<QPushButton>(IDOK)->isDefault());
                      QTest::keyClick(Control<QPushButton>(IDOK), Qt::Key_Return);
                  },
                  [] {
                      EXPECT_MESSAGES((std::vector<Msg>{Command(IDOK, BN_CLICKED)}), commands);
                      behaviour.end_on_cancel = true;
                      ClickCancel();
                  }});
}

// Outside a dialog no dialog manager takes Enter, and a button framed as
// the default still never clicks itself on it; Space is a click.
TEST_F(QtDialogs, APushButtonNeverClicksItselfOnEnterOutsideADialog) {
    HWND button = CreateWindow("BUTTON", "Play", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 10, 60,
                               24, owner, 5, instance, nullptr);
    ASSERT_NE(button, 0);
    Pump();
    QPushButton* shown = nullptr;
    for (QPushButton* b : OwnerFrame()->findChildren<QPushButton*>())
        if (b->text() == "Play") shown = b;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isDefault()) << "framed as the default";
    platform::MessageSpy spy;
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_Return);
    QTest::keyClick(shown, Qt::Key_Enter, Qt::KeypadModifier);
    Pump();
    EXPECT_MESSAGES(std::vector<Msg>{}, corvane_test::Logged(spy, {WM_COMMAND}));
    QTest::keyClick(shown, Qt::Key_Space);
    Pump();
    EXPECT_MESSAGES((std::vector<Msg>{{owner, WM_COMMAND, 5, MAKELONG(button, BN_CLICKED)}}),
                    corvane_test::Logged(spy, {WM_COMMAND}));
}

// A quit message while the dialog runs: the dialog hears Cancel, as from
// Escape, and ends itself with its own result; the program's loop then
// takes the quit.
TEST_F(QtDialogs, AQuitDuringADialogIsItsCancelAndWaitsForTheProgramsLoop) {
    behaviour.cancel_result = 7;
    Msg cancel;
    const int result = Run("PROBE", {[&] {
                               cancel = Command(IDCANCEL, BN_CLICKED);
                               PostQuitMessage(4);
                           }});
    EXPECT_EQ(result, 7);
    EXPECT_MESSAGES((std::vector<Msg>{cancel}), commands);
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG msg{};
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 4u);
}

// The program's file name dialog on the Qt host: a quit after the user
// went into a subdirectory and typed a name cancels it, the directory and
// the name come back, and the program's loop ends.
TEST_F(QtDialogs, AQuitDuringTheFileDialogReturnsZeroAndTheProgramsLoopEnds) {
    corvane_test::TempDir tree;
    corvane_test::write_file(tree.path() / "take1.voc", {'x'});
    std::filesystem::create_directory(tree.path() / "sub");
    const std::filesystem::path start = std::filesystem::current_path();
    ResetSharedState();
    const HINSTANCE program = platform::load_module(ProgramResources());
    std::snprintf(szFileSpec, sizeof szFileSpec, "%s/*.voc", start.c_str());
    std::snprintf(szFileName, sizeof szFileName, "before.voc");
    bOpen = 1;

    auto file_dialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == "Open/Save Voice File" && widget->isVisible()) return widget;
        return static_cast<QWidget*>(nullptr);
    };
    int step = 0;
    QTimer pacer;
    pacer.setInterval(30);
    QObject::connect(&pacer, &QTimer::timeout, [&] {
        QWidget* frame = file_dialog();
        if (!frame) return;
        QListWidget* list = frame->findChild<QListWidget*>();
        if (step == 0) {
            ++step;
            const auto found = list->findItems("[sub]", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            DoubleClick(list->viewport(), list->visualItemRect(found.front()).center());
        } else if (step == 1) {
            ++step;
            EXPECT_EQ(std::filesystem::current_path(), start / "sub");
            QLineEdit* edit = frame->findChild<QLineEdit*>();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "inner");
            PostQuitMessage(0);
        }
    });
    pacer.start();
    const int result =
        DoFileOpenDlg(program, owner, szFileSpec, ".voc", 0x4010, szFilePath, szFileName);
    pacer.stop();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(szFileName, "before.voc");
    EXPECT_EQ(std::filesystem::current_path(), start);
    EXPECT_EQ(file_dialog(), nullptr);
    MSG msg{};
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0)) << "the quit waited for the program's loop";
}

// A message box's default, its keys and its close button answer as the
// core's layout says, and a quit ends it with Escape's answer.
TEST_F(QtDialogs, AMessageBoxAnswersAsTheCoresLayoutSays) {
    using Box = platform::MessageBoxWindow;
    using Step = std::function<void(Box*)>;
    auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [k, modifiers](Box* box) {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, k, modifiers);
        };
    };
    auto still_open = [](Box* box) { EXPECT_TRUE(box->isVisible()) << "the box stays"; };
    auto click = [](int id) { return [id](Box* box) { box->button(id)->click(); }; };
    // The focus and the default frame both on the button `id`.
    auto on = [](int id) {
        return [id](Box* box) {
            EXPECT_EQ(box->focusWidget(), box->button(id)) << "the focus";
            EXPECT_EQ(box->framed_button(), id) << "the default frame";
            for (QPushButton* button : box->buttons())
                EXPECT_EQ(button->isDefault(), button == box->button(id)) << button->text().toStdString();
        };
    };
    struct Case {
        const char* what;
        UINT flags;
        int framed;  // shown as the default at first
        std::vector<Step> steps;
        int answer;
        bool quit;
    } cases[] = {
        {"Enter: the default button", MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO, {key(Qt::Key_Return)}, IDNO, false},
        {"Enter on the button Tab went to", MB_OKCANCEL, IDOK, {key(Qt::Key_Tab), on(IDCANCEL), key(Qt::Key_Return)},
         IDCANCEL, false},
        {"the frame goes with the focus, round and back", MB_YESNOCANCEL, IDYES,
         {on(IDYES), key(Qt::Key_Tab), on(IDNO), key(Qt::Key_Tab), on(IDCANCEL), key(Qt::Key_Tab), on(IDYES),
          key(Qt::Key_Tab, Qt::ShiftModifier), on(IDCANCEL), key(Qt::Key_Backtab), on(IDNO), key(Qt::Key_Return)},
         IDNO, false},
        {"Escape: Cancel", MB_RETRYCANCEL, IDRETRY, {key(Qt::Key_Escape)}, IDCANCEL, false},
        {"Escape and closing do nothing at Yes/No", MB_YESNO, IDYES,
         {key(Qt::Key_Escape), still_open, [](Box* box) { box->close(); }, still_open, click(IDNO)}, IDNO, false},
        {"closing a lone OK: OK", MB_OK, IDOK, {[](Box* box) { box->close(); }}, IDOK, false},
        {"a quit: Escape's answer", MB_YESNOCANCEL, IDYES, {[](Box*) { PostQuitMessage(0); }}, IDCANCEL, true},
        {"a quit at Yes/No: 0", MB_YESNO, IDYES, {[](Box*) { PostQuitMessage(0); }}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::deque<Step> left(c.steps.begin(), c.steps.end());
        bool framed_checked = false;
        QTimer pacer;
        pacer.setInterval(30);
        QObject::connect(&pacer, &QTimer::timeout, [&] {
            auto* box = dynamic_cast<Box*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || left.empty()) return;
            if (!framed_checked) {
                framed_checked = true;
                EXPECT_EQ(box->framed_button(), c.framed);
                EXPECT_TRUE(box->button(c.framed)->isDefault());
            }
            auto step = std::move(left.front());
            left.pop_front();
            step(box);
        });
        pacer.start();
        EXPECT_EQ(MessageBox(owner, "Save now?", "Corvane", c.flags | MB_ICONQUESTION), c.answer);
        pacer.stop();
        EXPECT_TRUE(framed_checked);
        EXPECT_TRUE(left.empty()) << left.size() << " steps did not run";
        EXPECT_EQ(platform::quit_pending(), c.quit);
        MSG msg{};
        if (c.quit) {
            EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
        }
    }
}

TEST_F(QtDialogs, AClickThatPutsTheFocusIntoAControlMakesItTheCoresFocus) {
    Run("PROBE", {[] {
                      QListWidget* list = Control<QListWidget>(18);
                      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                        list->visualItemRect(list->item(2)).center());
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 18));
                      QTest::mouseClick(Control<QRadioButton>(21), Qt::LeftButton);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 21));
                      EXPECT_EQ(CommandsFrom(21).size(), 1u) << "and the click counts";
                      // From there Tab goes on from the first tab stop.
                      QTest::keyClick(Frame()->focusWidget(), Qt::Key_Tab);
                  },
                  [] {
                      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 16));
                      ClickCancel();
                  }});
}

TEST_F(QtDialogs, ListEntriesAndSelectionAreTheCoresAndClicksNotifyTheDialog) {
    behaviour.list_entries = 30;
    Run("PROBE",
        {[] {
             QListWidget* list = Control<QListWidget>(18);
             ASSERT_EQ(list->count(), 31);
             // Not sorted: in the order the program added them.
             EXPECT_EQ(list->item(0)->text(), "take0.voc");
             EXPECT_EQ(list->item(30)->text(), "[sub]");
             EXPECT_EQ(list->currentRow(), 0);
             EXPECT_TRUE(list->item(0)->isSelected());
             EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "31 entries do not fit";
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               list->visualItemRect(list->item(2)).center());
         },
         [] {
             EXPECT_MESSAGES((std::vector<Msg>{Command(18, LBN_SELCHANGE)}), CommandsFrom(18));
             EXPECT_EQ(SendDlgItemMessage(dialog, 18, LB_GETCURSEL, 0, 0), 2);
             EXPECT_EQ(Control<QLineEdit>(16)->text(), "take2.voc");
             commands.clear();
             QListWidget* list = Control<QListWidget>(18);
             DoubleClick(list->viewport(), list->visualItemRect(list->item(3)).center());
         },
         [] {
             std::vector<Msg> got = CommandsFrom(18);
             ASSERT_GE(got.size(), 2u);
             EXPECT_EQ(got.back(), Command(18, LBN_DBLCLK));
             for (std::size_t i = 0; i + 1 < got.size(); ++i)
                 EXPECT_EQ(got[i], Command(18, LBN_SELCHANGE)) << "selected first";
             EXPECT_EQ(SendDlgItemMessage(dialog, 18, LB_GETCURSEL, 0, 0), 3);
             commands.clear();
             // The arrow keys move the selection as a click does.
             QTest::keyClick(Control<QListWidget>(18), Qt::Key_Down);
         },
         [] {
             EXPECT_MESSAGES((std::vector<Msg>{Command(18, LBN_SELCHANGE)}), CommandsFrom(18));
             EXPECT_EQ(SendDlgItemMessage(dialog, 18, LB_GETCURSEL, 0, 0), 4);
             EXPECT_EQ(Control<QListWidget>(18)->currentRow(), 4);
             // The program empties the list: no entries, no scroll bar.
             Control<QCheckBox>(22)->click();
         },
         [] {
             QListWidget* list = Control<QListWidget>(18);
             EXPECT_EQ(list->count(), 0);
             EXPECT_TRUE(list->selectedItems().isEmpty());
             EXPECT_FALSE(list->verticalScrollBar()->isVisible());
             ClickCancel();
         }});
}

TEST_F(QtDialogs, AListWithFewEntriesHasNoScrollBar) {
    behaviour.list_entries = 2;
    Run("PROBE", {[] {
            EXPECT_EQ(Control<QListWidget>(18)->count(), 3);
            EXPECT_FALSE(Control<QListWidget>(18)->verticalScrollBar()->isVisible());
            ClickCancel();
        }});
}

TEST_F(QtDialogs, TheDropDownListShowsTheProgramsChoiceAndReportsTheUsers) {
    Run("PROBE", {[] {
                      QComboBox* combo = Control<QComboBox>(24);
                      ASSERT_EQ(combo->count(), 3);
                      EXPECT_EQ(combo->itemText(0), "8000");
                      EXPECT_EQ(combo->currentIndex(), 1) << "CB_SETCURSEL shows";
                      EXPECT_TRUE(CommandsFrom(24).empty()) << "and tells nobody";
                      combo->setFocus();
                      QTest::keyClick(combo, Qt::Key_Down);
                  },
                  [] {
                      EXPECT_MESSAGES((std::vector<Msg>{Command(24, CBN_SELCHANGE)}),
                                      CommandsFrom(24));
                      EXPECT_EQ(SendDlgItemMessage(dialog, 24, CB_GETCURSEL, 0, 0), 2);
                      SendDlgItemMessage(dialog, 24, CB_SETCURSEL, 0, 0);
                  },
                  [] {
                      EXPECT_EQ(Control<QComboBox>(24)->currentIndex(), 0);
                      EXPECT_EQ(CommandsFrom(24).size(), 1u);
                      ClickCancel();
                  }});
}

}  // namespace
