// The data settings dialog on the Qt host, on Qt's offscreen platform: a
// window modal to its owner, whose drop-down list of packing formats is a
// real drop-down list that opens with a mouse press and with Alt+Down; a
// pick in the open list, with the mouse or with the keys, is the user's
// choice, and Enter in the open list chooses there and never presses Ok.
//
// As in qt_dialogs_test.cpp, DialogBox's loop is the only loop while the
// dialog runs: Qt timers run the test's steps one by one.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "app/reset.h"
#include "dialogs/data_settings_dialog.h"
#include "platform/controls/list_box.h"
#include "platform/host.h"
#include "platform/module.h"
#include "platform/window_view.h"
#include "qt_fixture.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_image.h"
#include "win16.h"

namespace {

class QtComboBox : public corvane_test::QtFixture {
  protected:
    void SetUp() override {
        QtFixture::SetUp();
        ResetSharedState();
        hInst = platform::load_module(ProgramResources());
        owner = OpenPlainWindow("Combo Owner", 600, 450, hInst);
        ASSERT_NE(owner, 0);
    }
    void TearDown() override {
        QtFixture::TearDown();
        ResetSharedState();
    }

    // Settings > Data File over the owner; each step runs once the program
    // has handled what the one before did, and the last should end it.
    void Run(std::vector<std::function<void()>> steps) {
        std::deque<std::function<void()>> left(steps.begin(), steps.end());
        bool overdue = false, busy = false;
        int idle_rounds = 0;
        QTimer pacer;
        pacer.setInterval(30);
        QObject::connect(&pacer, &QTimer::timeout, [&] {
            dialog = Dialog();
            if (busy || !dialog || !Frame() || !Frame()->isVisible()) return;
            busy = true;  // a step that waits must not run the next one inside it
            if (!left.empty()) {
                auto step = std::move(left.front());
                left.pop_front();
                step();
            } else if (++idle_rounds > 50) {
                overdue = true;
                EndDialog(dialog, -2);
            }
            busy = false;
        });
        pacer.start();
        DataSettings(owner);
        EXPECT_FALSE(overdue) << "the dialog stayed open after the last step";
        EXPECT_TRUE(left.empty()) << left.size() << " steps did not run";
    }

    static HWND Dialog() {
        for (HWND window : platform::top_level_windows())
            if (platform::window_view(window)->text == "Record") return window;
        return 0;
    }
    static QWidget* Frame() { return TopLevel("Record"); }
    static QWidget* OwnerFrame() { return TopLevel("Combo Owner"); }
    static QComboBox* Combo() { return Frame() ? Frame()->findChild<QComboBox*>() : nullptr; }
    static bool PopupShown() { return Combo() && Combo()->view()->isVisible(); }
    static int CoreSelection() {
        return static_cast<int>(SendDlgItemMessage(Dialog(), IDC_DATAFORMAT, CB_GETCURSEL, 0, 0));
    }
    static QPushButton* Button(const QString& text) {
        for (QPushButton* button : Frame()->findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }

    HWND owner = 0;
    HWND dialog = 0;
};

TEST_F(QtComboBox, TheDialogIsModalToItsOwnerAndShowsTheElevenFormats) {
    bPackingFormat = 5;
    Run({[this] {
        QWidget* frame = Frame();
        EXPECT_EQ(frame->windowModality(), Qt::WindowModal);
        EXPECT_EQ(frame->parentWidget(), OwnerFrame()) << "over the main window";
        EXPECT_EQ(QApplication::activeModalWidget(), frame);
        EXPECT_FALSE(IsWindowEnabled(owner));
        QComboBox* combo = Combo();
        ASSERT_NE(combo, nullptr);
        EXPECT_FALSE(combo->isEditable()) << "a drop-down list, not a box to type in";
        ASSERT_EQ(combo->count(), PACKINGFORMATS);
        for (int i = 0; i < PACKINGFORMATS; ++i) EXPECT_EQ(combo->itemText(i), szPackingFormats[i]);
        EXPECT_EQ(combo->currentIndex(), 5);
        EXPECT_LT(combo->height(), combo->view()->sizeHintForRow(0) * 3) << "the box is one line high";
        Button("Cancel")->click();
    }});
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(bDataSaved, 1);
}

TEST_F(QtComboBox, AMousePressOpensTheListAndAClickOnAnEntryIsTheUsersChoice) {
    Run({[] {
             EXPECT_FALSE(PopupShown());
             QTest::mouseClick(Combo(), Qt::LeftButton);
         },
         [] {
             ASSERT_TRUE(PopupShown()) << "the press opened the list";
             EXPECT_EQ(GetFocus(), GetDlgItem(Dialog(), IDC_DATAFORMAT)) << "and put the core's focus there";
             // A release right after the opening press is taken as part of it.
             QTest::qWait(QApplication::doubleClickInterval() + 50);
             QAbstractItemView* view = Combo()->view();
             const QPoint at = view->visualRect(view->model()->index(3, 0)).center();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         },
         [] {
             EXPECT_FALSE(PopupShown()) << "the pick closed the list";
             EXPECT_EQ(CoreSelection(), 3);
             EXPECT_EQ(Combo()->currentIndex(), 3);
             Button("Ok")->click();
         }});
    EXPECT_EQ(bPackingFormat, 3);
    EXPECT_EQ(bDataSaved, 0) << "the pick counted as an edit";
}

// The list drops below its field, as wide, within the height the template
// gives the box (field and list), in whole rows, with a scroll bar for the
// entries that do not fit; never over its field with every entry.
TEST_F(QtComboBox, TheListDropsBelowItsFieldInTheHeightOfItsTemplate) {
    Run({[] { QTest::mouseClick(Combo(), Qt::LeftButton); },
         [] {
             ASSERT_TRUE(PopupShown());
             QComboBox* combo = Combo();
             const QRect list = combo->view()->window()->geometry();
             const QPoint field = combo->mapToGlobal(QPoint(0, 0));
             EXPECT_EQ(list.top(), field.y() + combo->height()) << "below its field";
             EXPECT_EQ(list.left(), field.x());
             EXPECT_EQ(list.width(), combo->width());
             const std::optional<platform::WindowView> box = platform::window_view(GetDlgItem(Dialog(), IDC_DATAFORMAT));
             ASSERT_TRUE(box);
             const int room = box->rect.bottom - box->rect.top - combo->height();
             const int row = platform::list_item_height();
             EXPECT_LE(list.height(), room) << "within the template's height";
             EXPECT_GT(list.height(), room - row) << "as much of it as whole rows take";
             QAbstractItemView* view = combo->view();
             EXPECT_EQ(view->visualRect(view->model()->index(0, 0)).height(), row);
             EXPECT_EQ(view->viewport()->height() % row, 0) << "whole rows";
             EXPECT_LT(view->viewport()->height() / row, PACKINGFORMATS);
             EXPECT_TRUE(view->verticalScrollBar()->isVisible());
             QTest::keyClick(view, Qt::Key_Escape);
         },
         [] {
             EXPECT_FALSE(PopupShown());
             Button("Cancel")->click();
         }});
}

TEST_F(QtComboBox, AltDownOpensTheListAndEnterThereChoosesWithoutPressingOk) {
    Run({[] {
             Combo()->setFocus();
             QTest::keyClick(Combo(), Qt::Key_Down, Qt::AltModifier);
         },
         [] {
             ASSERT_TRUE(PopupShown()) << "Alt+Down opened the list";
             QAbstractItemView* view = Combo()->view();
             QTest::keyClick(view, Qt::Key_Down);
             QTest::keyClick(view, Qt::Key_Down);
             QTest::keyClick(view, Qt::Key_Return);
         },
         [] {
             ASSERT_TRUE(IsWindow(Dialog())) << "Enter in the open list pressed Ok";
             EXPECT_FALSE(PopupShown());
             EXPECT_EQ(CoreSelection(), 2);
             // Escape in the open list closes only the list.
             QTest::keyClick(Combo(), Qt::Key_Down, Qt::AltModifier);
         },
         [] {
             ASSERT_TRUE(PopupShown());
             QTest::keyClick(Combo()->view(), Qt::Key_Down);
             QTest::keyClick(Combo()->view(), Qt::Key_Escape);
         },
         [] {
             ASSERT_TRUE(IsWindow(Dialog()));
             EXPECT_FALSE(PopupShown());
             EXPECT_EQ(CoreSelection(), 2) << "Escape chose nothing";
             // The typed rate and the chosen format go in with Ok.
             QLineEdit* edit = Frame()->findChild<QLineEdit*>();
             edit->setFocus();
             edit->selectAll();
             QTest::keyClicks(edit, "11025");
         },
         [] { Button("Ok")->click(); }});
    EXPECT_EQ(bPackingFormat, 2);
    EXPECT_EQ(lSamplingRate, 11025);
}

}  // namespace
