// Control mirrors on the Qt host, on Qt's offscreen platform: an edit box
// keeps what its core keeps of the user's typing (its limit counts
// characters, Qt applies none of its own), a path static too narrow
// for its text shows the text's end while the window keeps it whole, and
// what a screen reader does to a control is the core's input.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/list_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/host.h"
#include "platform/spy.h"
#include "platform/window_view.h"
#include "qt_fixture.h"
#include "win16.h"

namespace {

// Qt's text as UTF-8, which the core holds and failures print readably.
std::string U8(const QString& text) { return text.toStdString(); }

// A QString of `n` copies of `text`.
QString Times(int n, const QString& text) { return text.repeated(n); }

// Types `text` key by key, as a keyboard would: QTest's own key clicks
// know only ASCII.
void TypeKeys(QWidget* widget, const QString& text) {
    for (QChar letter : text) {
        const int key = letter.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

class QtMirrors : public corvane_test::QtFixture {
  protected:
    void SetUp() override {
        QtFixture::SetUp();
        top = OpenPlainWindow("Mirror Probe", 640, 400);
        ASSERT_NE(top, 0);
    }

    // A child at its own place, so that its widget can be told by it.
    HWND Child(LPCSTR class_name, const std::string& text, DWORD style, int x, int y, int width) {
        return CreateWindow(class_name, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, 20,
                            top, ++last_id, 1, nullptr);
    }
    // The widget of type T that stands for `hwnd`: it sits where the core
    // put the window.
    template <class T>
    static T* WidgetOf(HWND hwnd) {
        std::optional<platform::WindowView> view = platform::window_view(hwnd);
        if (!view) return nullptr;
        const QPoint at(view->rect.left, view->rect.top);
        if (QWidget* frame = TopLevel("Mirror Probe"))
            for (T* widget : frame->findChildren<T*>())
                if (widget->pos() == at) return widget;
        return nullptr;
    }
    // The text the core holds, as the program reads it.
    static std::string TextOf(HWND hwnd) {
        char text[256] = "";
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }

    HWND top = 0;
    WORD last_id = 10;
};

// A list shows whole rows of the core's height in its black frame, and a
// name wider than the list is cut at its edge, with no ellipsis.
TEST_F(QtMirrors, AListShowsWholeRowsInItsFrameAndCutsALongName) {
    HWND list = CreateWindow("LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 20, 30,
                             120, 102, top, 18, 1, nullptr);
    const int row = platform::list_item_height();
    for (const char* name : {"AN ENTRY FAR TOO LONG FOR ITS LIST.VOC", "B.VOC", "C.VOC", "D.VOC", "E.VOC",
                             "F.VOC", "G.VOC", "H.VOC", "I.VOC", "J.VOC"})
        SendMessage(list, LB_ADDSTRING, 0, MAKELPSTR(name));
    Pump();
    auto* shown = WidgetOf<QListWidget>(list);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->height(), platform::integral_list_height(102, row, 1));
    EXPECT_EQ(shown->viewport()->height() % row, 0) << "whole rows";
    EXPECT_EQ(shown->visualItemRect(shown->item(0)).height(), row);
    EXPECT_EQ(shown->textElideMode(), Qt::ElideNone);
    const QImage image = Grab(shown);
    auto at = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
    const int w = image.width(), h = image.height();
    for (QPoint edge : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 3, 0), QPoint(w / 3, h - 1)})
        EXPECT_EQ(at(edge.x(), edge.y()), 0x000000u) << "the frame at " << edge.x() << "," << edge.y();
    // The long name's letters reach the viewport's right edge.
    const QRect first = shown->visualItemRect(shown->item(0)).translated(shown->viewport()->pos());
    bool inked = false;
    for (int x = first.right() - 2; x <= first.right(); ++x)
        for (int y = first.top(); y < first.top() + first.height() / 2; ++y) inked = inked || qGray(at(x, y)) < 128;
    EXPECT_TRUE(inked) << "cut at the edge, not an ellipsis before it";
}

// Tab is the dialog manager's key: in a window that is no dialog it moves
// no focus, Qt's as little as the core's.
TEST_F(QtMirrors, TabOutsideADialogMovesNoFocus) {
    HWND play = Child("BUTTON", "Play", WS_TABSTOP, 10, 10, 60);
    HWND stop = Child("BUTTON", "Stop", WS_TABSTOP, 80, 10, 60);
    SetFocus(play);
    Pump();
    auto* button = WidgetOf<QPushButton>(play);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus) << "Qt's chain of focus takes no control";
    EXPECT_TRUE(button->focusPolicy() & Qt::ClickFocus);
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::keyClick(button, Qt::Key_Tab, modifiers);
        Pump();
        EXPECT_EQ(GetFocus(), play);
        EXPECT_NE(QApplication::focusWidget(), WidgetOf<QPushButton>(stop));
    }
}

TEST_F(QtMirrors, AnEditKeepsWhatItsCoreKeepsOfTheTyping) {
    const QString e_acute = QString::fromUtf8("\xC3\xA9");
    const QString long_name = "a-name-longer-than-the-limit.voc";
    struct Case {
        const char* what;
        QString program_text;
        int limit;
        int cursor;  // where the typing starts; -1 for the end
        QString keys;
        QString kept;
        int cursor_after;
    } cases[] = {
        {"seven two-byte letters in a box of ten all stay", "", 10, -1, Times(7, e_acute),
         Times(7, e_acute), 7},
        {"twelve two-byte letters stop at ten", "", 10, -1, Times(12, e_acute), Times(10, e_acute), 10},
        {"twelve plain letters stop at ten", "", 10, -1, "abcdefghijkl", "abcdefghij", 10},
        {"a key in the middle of a full box changes nothing", "0123456789", 10, 4, "x", "0123456789", 4},
        {"the program's longer text stays whole and takes no key", long_name, 10, -1, "x", long_name,
         static_cast<int>(long_name.size())},
    };
    int x = 0;
    for (const Case& c : cases) {
        HWND edit = Child("EDIT", c.program_text.toStdString(), WS_BORDER, x, 0, 150);
        x += 160;
        SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
        Pump();
        QLineEdit* line = WidgetOf<QLineEdit>(edit);
        ASSERT_NE(line, nullptr) << c.what;
        EXPECT_EQ(U8(line->text()), U8(c.program_text)) << c.what;
        line->setCursorPosition(c.cursor < 0 ? static_cast<int>(line->text().size()) : c.cursor);
        TypeKeys(line, c.keys);
        Pump();
        EXPECT_EQ(TextOf(edit), U8(c.kept)) << c.what << ": the core's text";
        EXPECT_EQ(U8(line->text()), U8(c.kept)) << c.what << ": the text shown";
        EXPECT_EQ(line->cursorPosition(), c.cursor_after) << c.what;
    }
}

TEST_F(QtMirrors, APasteIntoAnEditKeepsWhatFitsAndTheRestOfTheText) {
    HWND edit = Child("EDIT", "0123456789", WS_BORDER, 0, 0, 200);
    SendMessage(edit, EM_LIMITTEXT, 12, 0);
    Pump();
    QLineEdit* line = WidgetOf<QLineEdit>(edit);
    ASSERT_NE(line, nullptr);
    QApplication::clipboard()->setText(QString::fromUtf8("ab\xC3\xA9\xC3\xA9"));
    ASSERT_EQ(U8(QApplication::clipboard()->text()), "ab\xC3\xA9\xC3\xA9");
    line->setCursorPosition(5);
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(TextOf(edit), "01234ab56789");
    EXPECT_EQ(U8(line->text()), "01234ab56789");
    EXPECT_EQ(line->cursorPosition(), 7) << "after what was kept of the paste";
    // Deleting goes through; then there is room for one letter again.
    QTest::keyClick(line, Qt::Key_Backspace);
    TypeKeys(line, QString::fromUtf8("\xC3\xA9\xC3\xA9"));
    Pump();
    EXPECT_EQ(TextOf(edit), "01234a\xC3\xA9" "56789");
    EXPECT_EQ(U8(line->text()), TextOf(edit));
}

TEST_F(QtMirrors, AnEditShowsAndShortensTheProgramsLongerText) {
    const std::string long_name = "a-name-longer-than-the-limit.voc";
    HWND edit = Child("EDIT", "", WS_BORDER, 0, 0, 200);
    SendMessage(edit, EM_LIMITTEXT, 10, 0);
    SetWindowText(edit, long_name.c_str());
    Pump();
    QLineEdit* line = WidgetOf<QLineEdit>(edit);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(U8(line->text()), long_name);
    line->setCursorPosition(static_cast<int>(line->text().size()));
    QTest::keyClick(line, Qt::Key_Backspace);
    Pump();
    const std::string shorter = long_name.substr(0, long_name.size() - 1);
    EXPECT_EQ(TextOf(edit), shorter) << "the rest of the program's text stays";
    EXPECT_EQ(U8(line->text()), shorter);
}

// The label shows the lines the core laid out, measured in the label's own
// font: each fits the control, the breaks fall at spaces, and a new width
// lays the text out again.
TEST_F(QtMirrors, AStaticWrapsItsWordsToItsWidth) {
    const std::string text = "VOC. File Recorder/Player for the Creative Labs SoundBlaster";
    struct Case {
        DWORD style;
        bool wraps;
    } cases[] = {{SS_LEFT, true}, {SS_CENTER, true}, {SS_RIGHT, false},
                 {SS_LEFTNOWORDWRAP, false}, {SS_SIMPLE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        HWND label = Child("STATIC", text, c.style, 0, 0, 150);
        MoveWindow(label, 0, 0, 150, 80, TRUE);
        Pump();
        QLabel* shown = WidgetOf<QLabel>(label);
        ASSERT_NE(shown, nullptr);
        const QStringList lines = shown->text().split(u'\n');
        EXPECT_EQ(U8(lines.join(u' ')), text);
        EXPECT_EQ(lines.size() > 1, c.wraps) << shown->text().toStdString();
        EXPECT_FALSE(shown->wordWrap()) << "the core's lines, not Qt's";
        if (c.wraps) {
            for (const QString& line : lines)
                EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->contentsRect().width())
                    << line.toStdString();
        }
        MoveWindow(label, 0, 0, shown->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + 4,
                   80, TRUE);
        Pump();
        EXPECT_EQ(U8(shown->text()), text) << "wide enough, one line";
        DestroyWindow(label);
    }
}

TEST_F(QtMirrors, APathTooWideShowsItsEndAndTheWindowKeepsItWhole) {
    const QString path = "/home/someone/Music/recordings/2024/spring/voices";
    HWND directory = Child("STATIC", path.toStdString(), SS_LEFT | SS_PATHELLIPSIS, 0, 0, 120);
    HWND plain = Child("STATIC", path.toStdString(), SS_LEFT, 0, 40, 120);
    Pump();
    QLabel* label = WidgetOf<QLabel>(directory);
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics = label->fontMetrics();
    ASSERT_GT(metrics.horizontalAdvance(path), label->contentsRect().width()) << "the path must not fit";

    EXPECT_TRUE(label->text().startsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("/voices")) << label->text().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_EQ(U8(label->toolTip()), U8(path));
    EXPECT_EQ(TextOf(directory), U8(path)) << "the program reads the whole directory";
    EXPECT_EQ(SendMessage(directory, WM_GETTEXTLENGTH, 0, 0), path.toUtf8().size());
    // A static that is no path wraps it as a word wider than the control:
    // broken where it no longer fits, every piece shown whole.
    QLabel* wrapped = WidgetOf<QLabel>(plain);
    ASSERT_NE(wrapped, nullptr);
    const QStringList pieces = wrapped->text().split(u'\n');
    EXPECT_GT(pieces.size(), 1) << wrapped->text().toStdString();
    EXPECT_EQ(U8(pieces.join(QString())), U8(path));
    for (const QString& piece : pieces)
        EXPECT_LE(metrics.horizontalAdvance(piece), wrapped->contentsRect().width()) << piece.toStdString();

    // Wide enough, the whole path shows; narrower, it gives way again; a
    // new directory is measured too.
    MoveWindow(directory, 0, 0, metrics.horizontalAdvance(path) + 20, 20, TRUE);
    Pump();
    EXPECT_EQ(U8(label->text()), U8(path));
    EXPECT_TRUE(label->toolTip().isEmpty());
    MoveWindow(directory, 0, 0, 90, 20, TRUE);
    Pump();
    EXPECT_TRUE(label->text().startsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("/voices")) << label->text().toStdString();
    const QString other = "/home/someone/Music/recordings/2024/autumn/takes";
    SetWindowText(directory, other.toUtf8().constData());
    Pump();
    EXPECT_TRUE(label->text().endsWith("/takes")) << label->text().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_EQ(TextOf(directory), U8(other));
}

// A directory's "&" is part of its name; a label's "&" marks a mnemonic.
TEST_F(QtMirrors, AStaticWithoutPrefixesShowsItsAmpersands) {
    struct Case {
        const char* what;
        DWORD style;
        const char* text;
        const char* shown;
    } cases[] = {
        {"a label", SS_LEFT, "&Files && folders", "Files & folders"},
        {"a directory", SS_LEFT | SS_NOPREFIX, "/music/Rock & Roll", "/music/Rock & Roll"},
        {"a directory shown as a path", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, "/Rock & Roll",
         "/Rock & Roll"},
    };
    int y = 0;
    for (const Case& c : cases) {
        HWND label = Child("STATIC", c.text, c.style, 0, y += 30, 400);
        Pump();
        ASSERT_NE(WidgetOf<QLabel>(label), nullptr) << c.what;
        EXPECT_EQ(U8(WidgetOf<QLabel>(label)->text()), c.shown) << c.what;
        EXPECT_EQ(TextOf(label), c.text) << c.what;
    }
}

// What a screen reader does to a button or a scroll bar goes to the core
// as a click or a scroll would, and what it reads is the core's: a plain
// radio button the program does not check stays unchecked after a Toggle
// (Qt's own interface checked the widget), an automatic one is checked by
// the core; a disabled button offers no action; the bar's Increase is its
// arrow's SB_LINEDOWN and moves nothing the program does not move.
TEST_F(QtMirrors, AScreenReadersActionsAreTheCoresInput) {
    struct Case {
        const char* what;
        DWORD style;
        bool enabled;
        QAccessible::Role role;
        const char* action;  // nullptr: none offered
        bool checked_after;
    } cases[] = {
        {"a plain radio button", BS_RADIOBUTTON, true, QAccessible::RadioButton, "Toggle", false},
        {"an automatic radio button", BS_AUTORADIOBUTTON, true, QAccessible::RadioButton, "Toggle",
         true},
        {"an automatic check box", BS_AUTOCHECKBOX, true, QAccessible::CheckBox, "Toggle", true},
        {"a push button", BS_PUSHBUTTON, true, QAccessible::PushButton, "Press", false},
        {"a disabled check box", BS_AUTOCHECKBOX, false, QAccessible::CheckBox, nullptr, false},
    };
    int x = 10;
    for (const Case& c : cases) {
        HWND button = Child("BUTTON", c.what, c.style | (c.enabled ? 0 : WS_DISABLED), x, 10, 60);
        x += 70;
        Pump();
        auto* widget = WidgetOf<QAbstractButton>(button);
        ASSERT_NE(widget, nullptr) << c.what;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(reader, nullptr) << c.what;
        EXPECT_EQ(reader->role(), c.role) << c.what;
        EXPECT_EQ(U8(reader->text(QAccessible::Name)), c.what) << c.what;
        QAccessibleActionInterface* actions = reader->actionInterface();
        ASSERT_NE(actions, nullptr) << c.what;
        const QStringList offered = actions->actionNames();
        if (!c.action) {
            EXPECT_FALSE(offered.contains("Toggle") || offered.contains("Press")) << c.what;
            continue;
        }
        ASSERT_TRUE(offered.contains(c.action)) << c.what << ": " << U8(offered.join(","));
        platform::MessageSpy spy;
        actions->doAction(c.action);
        EXPECT_EQ(platform::button_view(button)->checked, false) << c.what << ": nothing yet";
        Pump();
        bool clicked = false;
        for (const platform::SpiedMessage& m : spy.to(top))
            clicked = clicked || (m.message == WM_COMMAND && m.wParam == GetWindowWord(button, GWW_ID));
        EXPECT_TRUE(clicked) << c.what << ": the parent hears of the click";
        EXPECT_EQ(platform::button_view(button)->checked, c.checked_after) << c.what;
        EXPECT_EQ(widget->isChecked(), c.checked_after) << c.what << ": the widget shows the core's";
        EXPECT_EQ(reader->state().checked, c.checked_after) << c.what << ": the reader reads it";
    }

    HWND bar = Child("SCROLLBAR", "", SBS_HORZ, 10, 60, 300);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    SetScrollPos(bar, SB_CTL, 131, TRUE);
    Pump();
    auto* widget = WidgetOf<QScrollBar>(bar);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::ScrollBar);
    ASSERT_NE(reader->valueInterface(), nullptr);
    EXPECT_EQ(reader->valueInterface()->currentValue().toInt(), 131);
    platform::MessageSpy spy;
    reader->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    reader->valueInterface()->setCurrentValue(20);
    Pump();
    std::vector<WPARAM> codes;
    for (const platform::SpiedMessage& m : spy.to(top))
        if (m.message == WM_HSCROLL) codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL, SB_THUMBTRACK,
                                          SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 131) << "the program moved nothing";
    EXPECT_EQ(widget->value(), 131);
    EXPECT_EQ(reader->valueInterface()->currentValue().toInt(), 131);
}

// A text a screen reader sets in an edit is the user's typing: the core
// takes it, cut to the box's limit, and the box shows what the core kept.
TEST_F(QtMirrors, AScreenReadersTextInAnEditIsTyping) {
    HWND edit = Child("EDIT", "8000", WS_BORDER, 10, 10, 200);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    Pump();
    auto* widget = WidgetOf<QLineEdit>(edit);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->editableTextInterface(), nullptr);
    reader->editableTextInterface()->replaceText(0, 4, "11025000");
    Pump();
    EXPECT_EQ(TextOf(edit), "11025");
    EXPECT_EQ(U8(widget->text()), "11025");
}

}  // namespace
