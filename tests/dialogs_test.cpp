// Dialogs from templates: the layout in dialog units, DialogBox's course,
// the dialog manager's keys and focus, the controls dialogs bring, and
// message boxes, which are dialogs of their own: their layout and keys.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "dialog_template.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/dialog_input.h"
#include "platform/input.h"
#include "platform/module.h"
#include "string_params.h"
#include "window_fixture.h"

namespace {

// Exercises the dialog machinery with small templates registered as resources, from the layout
// arithmetic through a running modal dialog to message boxes. DialogBox does not return until the
// dialog has ended, so a test first sets the dialog procedure's behaviour and queues its steps on
// the headless host, and then calls Run. The on_dialog step gets the dialog once it is up, and
// each then step follows when the program waits again, after earlier input has been handled. The
// log and the behaviour are globals shared by the tests, and the fixture resets them. The layout,
// frame and text helper tests need no window and call the platform functions directly.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A dialog like the program's data settings: the edit box has the
// identifier 2, which Escape reports, and Cancel is 4.
const DLGITEMTEMPLATE kSettingsItems[] = {
    {101, "STATIC", "Sampling Rate", 18, 33, 66, 12, kChild | SS_RIGHT},
    {1, "BUTTON", "Ok", 23, 8, 33, 13, kChild | WS_TABSTOP},
    {2, "EDIT", "EDIT", 90, 31, 36, 12, kChild | WS_BORDER | WS_TABSTOP},
    {4, "BUTTON", "Cancel", 89, 8, 40, 13, kChild | WS_TABSTOP},
    {3, "COMBOBOX", "", 52, 49, 104, 48, kChild | CBS_DROPDOWNLIST | CBS_HASSTRINGS},
    {5, "BUTTON", "Later", 10, 70, 30, 12, kChild | WS_TABSTOP | WS_DISABLED},
};
// The count 6 is written by hand and must change with kSettingsItems. The order of the items
// matters too: the layout tests take index 2 as the edit box, and the tab test expects the focus
// to go Ok, edit box, Cancel.
const DLGTEMPLATE kSettings = {WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL, 65, 34, 156, 97, "Record",
                               kSettingsItems, 6};

// Pairs of like controls that differ in one respect: 10 to 12 are plain radio buttons and 20 and
// 21 automatic ones; list 30 has LBS_NOTIFY and list 31 has not. There is no control 1 and no tab
// stop, which the Enter test relies on. The two lists share one rectangle, which does no harm
// because the scripts address controls by identifier.
const DLGITEMTEMPLATE kChoiceItems[] = {
    {10, "BUTTON", "2", 14, 54, 16, 13, kChild | BS_RADIOBUTTON},
    {11, "BUTTON", "3", 14, 69, 20, 13, kChild | BS_RADIOBUTTON},
    {12, "BUTTON", "5", 35, 54, 20, 13, kChild | BS_RADIOBUTTON},
    {20, "BUTTON", "a", 74, 55, 22, 11, kChild | BS_AUTORADIOBUTTON},
    {21, "BUTTON", "b", 74, 70, 28, 11, kChild | BS_AUTORADIOBUTTON},
    {30, "LISTBOX", "", 2, 54, 70, 58, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {31, "LISTBOX", "", 2, 54, 70, 58, kChild | WS_BORDER},
    {40, "BUTTON", "Group", 99, 62, 42, 49, kChild | BS_GROUPBOX},
};
const DLGTEMPLATE kChoice = {WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 35, 181, 95, "Choice", kChoiceItems, 8};

// A dialog whose template names a default push button other than Ok,
// with a real Cancel button (2) and a check box among the tab stops.
const DLGITEMTEMPLATE kDefaultsItems[] = {
    {3, "EDIT", "", 4, 4, 60, 12, kChild | WS_BORDER | WS_TABSTOP},
    {1, "BUTTON", "Ok", 70, 4, 30, 13, kChild | WS_TABSTOP},
    {2, "BUTTON", "Cancel", 70, 20, 30, 13, kChild | WS_TABSTOP},
    {6, "BUTTON", "Apply", 70, 36, 30, 13, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {7, "BUTTON", "Loop", 4, 20, 40, 12, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
};
// Apply carries BS_DEFPUSHBUTTON while Ok is an ordinary push button, so a test can tell the
// template's named default from the fallback to IDOK. The count 5 has to follow kDefaultsItems.
const DLGTEMPLATE kDefaults = {WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 110, 60, "Defaults",
                               kDefaultsItems, 5};

// DialogBox looks templates up by these names. A template that is not listed here cannot be
// created, and Run then returns -1.
const RESOURCEENTRY kResources[] = {
    {RT_DIALOG, "SETTINGS", &kSettings, 1},
    {RT_DIALOG, "CHOICE", &kChoice, 1},
    {RT_DIALOG, "DEFAULTS", &kDefaults, 1},
};

// What the dialog procedure under test does: every message is logged, the
// behaviour comes from the test.
std::vector<corvane_test::Msg> dialog_log;
// The dialog procedure is a plain function and can carry no state of its own, so the test's
// behaviour reaches it through this global. The lambdas put here often capture a test's locals by
// reference and must not be called after the test body has returned.
std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> dialog_behaviour;

// Logs WM_INITDIALOG and WM_COMMAND and passes each message on, whether logged or not. With no
// behaviour set the answer is FALSE, which leaves the message to the dialog manager.
BOOL TestDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the behaviour runs, so the command that ends the dialog is in the log as well.
    if (message == WM_INITDIALOG || message == WM_COMMAND) dialog_log.push_back({hDlg, message, wParam, lParam});
    return dialog_behaviour ? dialog_behaviour(hDlg, message, wParam, lParam) : FALSE;
}

// Ends the dialog with `result` on command `id`; answers WM_INITDIALOG with
// `init`.
std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> EndOn(WPARAM id, int result, BOOL init = TRUE) {
    // Captures by value, because the function is stored and called long after EndOn has returned.
    // The notification code in lParam is not looked at, so any WM_COMMAND with this identifier
    // ends the dialog.
    return [=](HWND hDlg, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) return init;
        if (message == WM_COMMAND && wParam == id) {
            EndDialog(hDlg, result);
            return TRUE;
        }
        // Other commands are logged but end nothing, so a script can send several keys or clicks
        // and still find the dialog open.
        return FALSE;
    };
}

// Gives each test the loaded templates, a visible owner window and an empty log. Run uses the
// inherited window `top` as the owner, which is why the tests check that window's enabled state,
// focus and messages.
class Dialogs : public corvane_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        instance = platform::load_module(kResources);
        // Both globals outlive a single test, so without this reset a test would count the
        // commands of the one before it.
        dialog_log.clear();
        dialog_behaviour = nullptr;
        ShowWindow(top, SW_SHOWNORMAL);
    }
    void TearDown() override {
        // The test body's locals are gone by now. The behaviour is dropped before the base class
        // cleans up, so that no message arriving during the cleanup can reach a lambda with
        // dangling references.
        dialog_behaviour = nullptr;
        WindowFixture::TearDown();
    }
    // Blocks until the dialog has ended and returns the value given to EndDialog, or -1 when the
    // dialog could not be created. Steps for the host have to be queued before this call.
    int Run(LPCSTR name) { return DialogBox(instance, name, top, TestDlgProc); }
    // Commands the dialog procedure heard, by identifier.
    std::vector<WPARAM> Commands() const {
        // Keeps the order of arrival and drops the control handle and the notification code, so a
        // click and another notification from the same control look alike here.
        std::vector<WPARAM> ids;
        for (const auto& m : dialog_log)
            if (m.message == WM_COMMAND) ids.push_back(m.wParam);
        return ids;
    }

    HINSTANCE instance = 0;
};

// Layout depends on this rounding. 10 * 7 / 4 is 17.5 and becomes 18, -17.5 becomes -18, and 1 * 2
// / 4 is 0.5 and becomes 1. Plain integer division would give 17, -17 and 0. A zero denominator
// gives -1 instead of a division fault.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    struct {
        int number, numerator, denominator, expected;
    } cases[] = {{10, 7, 4, 18}, {9, 7, 4, 16}, {3, 2, 4, 2}, {1, 2, 4, 1}, {-10, 7, 4, -18}, {33, 16, 8, 66},
                 {5, 3, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::mul_div(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. So x = 65 becomes 65 * 7 / 4 = 113.75, rounded to 114, and the height 97 becomes 97 * 16
// / 8 = 194.
TEST(DialogUnits, TemplateBecomesPixelsFromTheFontsBaseUnits) {
    platform::DialogRecord record = platform::layout_dialog(kSettings, {7, 16});
    EXPECT_EQ(record.caption, "Record");
    // 156 x 97 units at 7 x 16: 273 x 194 pixels, placed at (114, 68).
    EXPECT_EQ(record.rect.left, 114);
    EXPECT_EQ(record.rect.top, 68);
    EXPECT_EQ(record.rect.right - record.rect.left, 273);
    EXPECT_EQ(record.rect.bottom - record.rect.top, 194);
    ASSERT_EQ(record.controls.size(), 6u);
    const platform::ControlRecord& edit = record.controls[2];
    EXPECT_EQ(edit.class_name, "EDIT");
    EXPECT_EQ(edit.text, "EDIT");
    EXPECT_EQ(edit.id, 2);
    EXPECT_EQ(edit.rect.left, 158);  // 90 * 7 / 4 = 157.5
    EXPECT_EQ(edit.rect.top, 62);
    EXPECT_EQ(edit.rect.right, 158 + 63);
    EXPECT_EQ(edit.rect.bottom, 62 + 24);
    EXPECT_TRUE(edit.style & WS_CHILD);
    // The same template at 8 x 16: every place scales with the base units.
    EXPECT_EQ(platform::layout_dialog(kSettings, {8, 16}).controls[2].rect.left, 180);
}

// A label's text shows whole on its one line, with room to spare before
// what it names: the dialog's horizontal unit grows until it does.  Text
// measured 7 pixels a character, at the font's units 7 x 16.
TEST(DialogUnits, TheUnitAcrossGrowsUntilEveryOneLineLabelFitsItsBox) {
    // A fixed width per character makes the expected units computable by hand and independent of
    // an installed font: "Packing Format" has 14 characters and measures 98 pixels.
    const platform::TextMeasure seven = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    // The room to spare in the worked cases matches two dialog units, rounded: 2 * 7 / 4 = 3.5
    // gives 4 pixels, 2 * 8 / 4 gives 4, and 2 * 9 / 4 = 4.5 gives 5. The cases that stay at 7
    // show which texts must not widen the dialog, such as wrapping text, icons, buttons and path
    // labels.
    struct Case {
        const char* what;
        DLGITEMTEMPLATE item;
        int x;  // the unit across that comes out
    } cases[] = {
        // 51 units are 89 pixels at 7: 98 + 4 do not fit; at 8, 102 - 4 = 98 do.
        {"a right-aligned label too narrow", {102, "STATIC", "Packing Format", 0, 51, 51, 12, kChild | SS_RIGHT}, 8},
        {"one that fits", {101, "STATIC", "Sampling Rate", 18, 33, 66, 12, kChild | SS_RIGHT}, 7},
        // 50 units: 88 - 4 at 7, 100 - 4 at 8, 113 - 5 at 9 for 98.
        {"a left one in a box of one line", {101, "STATIC", "Driver Version", 49, 6, 50, 9, kChild | SS_LEFT}, 9},
        {"a centred one", {101, "STATIC", "Driver Version", 49, 6, 50, 9, kChild | SS_CENTER}, 9},
        {"one that never wraps", {101, "STATIC", "Driver Version", 49, 6, 50, 30, kChild | SS_LEFTNOWORDWRAP}, 9},
        {"a simple one", {101, "STATIC", "Driver Version", 49, 6, 50, 9, kChild | SS_SIMPLE}, 9},
        {"a box of two lines, whose words wrap", {101, "STATIC", "Driver Version", 49, 6, 50, 16, kChild | SS_LEFT}, 7},
        // Its widest line counts: "Format" and "Packing" fit 51 units.
        {"lines of its own", {102, "STATIC", "Packing\nFormat", 0, 51, 51, 24, kChild | SS_RIGHT}, 7},
        // "&Packing Forma" shows 13 characters, 91 + 4 > 89.
        {"a mnemonic, which does not show", {102, "STATIC", "&Packing Form", 0, 51, 51, 12, kChild | SS_RIGHT}, 7},
        {"an ampersand shown as it is", {102, "STATIC", "&Packing Form", 0, 51, 51, 12, kChild | SS_RIGHT | SS_NOPREFIX}, 8},
        {"a path, which gives up its front",
         {17, "STATIC", "/a/long/path/to/somewhere", 44, 40, 20, 12, kChild | SS_LEFT | SS_PATHELLIPSIS}, 7},
        {"an icon", {104, "STATIC", "VANTO-ICON-NAME", 4, 3, 15, 16, kChild | SS_ICON}, 7},
        {"a static without text", {17, "STATIC", "", 44, 40, 2, 12, kChild | SS_LEFT}, 7},
        {"a button's label", {1, "BUTTON", "A long label", 0, 0, 10, 12, kChild | BS_PUSHBUTTON}, 7},
        {"a box no text fits", {101, "STATIC", "x", 0, 0, 1, 12, kChild | SS_RIGHT}, 7},
    };
    for (const Case& c : cases) {
        // The second control always fits: "Sampling Rate" needs 91 + 4 pixels and its 66 units are
        // 116 at base width 7. Whatever widening comes out is therefore due to the case's own
        // item.
        const DLGITEMTEMPLATE items[] = {c.item, kSettingsItems[0]};
        const DLGTEMPLATE dialog = {WS_CAPTION, 0, 0, 156, 97, "Fit", items, 2};
        const platform::DialogBaseUnits units = platform::fitted_base_units(dialog, {7, 16}, seven);
        EXPECT_EQ(units.x, c.x) << c.what;
        EXPECT_EQ(units.y, 16) << c.what << ": the height stays";
    }
    // The widest need of several wins, whatever their order.
    const DLGITEMTEMPLATE both[] = {cases[2].item, cases[0].item};
    // The first item needs 9 and the second needs 8. With the larger need first, a loop that let
    // the last label decide would give 8.
    EXPECT_EQ(platform::fitted_base_units({WS_CAPTION, 0, 0, 156, 97, "Fit", both, 2}, {7, 16}, seven).x, 9);
    // A wider font needs no widening where the narrow one did not.
    EXPECT_EQ(platform::fitted_base_units(kSettings, {9, 16}, seven).x, 9);
}

// Follows one run from start to end: the owner is disabled while the dialog is up and enabled
// again afterwards, the window is destroyed, and the 42 given to EndDialog is what DialogBox
// returns.
TEST_F(Dialogs, RunsModallyOverItsDisabledOwnerAndReturnsWhatEndDialogGave) {
    dialog_behaviour = EndOn(1, 42);
    bool owner_enabled_inside = true;
    HWND dialog = 0;
    // The name is spelled unlike the resource "SETTINGS" on purpose of nothing more than letter
    // case, and the step still runs; the host's record below holds the name as Run was given it.
    host.on_dialog("Settings", [&](HWND hDlg) {
        dialog = hDlg;
        owner_enabled_inside = IsWindowEnabled(top);
        EXPECT_EQ(GetParent(hDlg), top);
        ASSERT_TRUE(platform::click_button(GetDlgItem(hDlg, 1)));
    });
    EXPECT_EQ(Run("SETTINGS"), 42);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(top));
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_GE(dialog_log.size(), 2u);
    // WM_INITDIALOG names the first tab stop, the Ok button.
    EXPECT_EQ(dialog_log[0].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(host.dialogs(), (std::vector<std::string>{"SETTINGS"}));
}

// The answer to WM_INITDIALOG decides the focus: TRUE lets the dialog manager put it on the first
// tab stop, FALSE leaves it where it was. Both runs expect wParam to name that tab stop.
TEST_F(Dialogs, FocusGoesToTheFirstTabStopOnlyWhenInitDialogAsks) {
    for (BOOL init : {TRUE, FALSE}) {
        SCOPED_TRACE(init ? "WM_INITDIALOG returns TRUE" : "WM_INITDIALOG returns FALSE");
        // Gives both runs the same starting point. In the FALSE run the focus must still be on
        // this window while the dialog is up.
        SetFocus(top);
        dialog_log.clear();
        dialog_behaviour = EndOn(1, 1, init);
        HWND focused = 0, first = 0;
        host.on_dialog("SETTINGS", [&](HWND hDlg) {
            focused = GetFocus();
            first = GetDlgItem(hDlg, 1);
            EXPECT_EQ(static_cast<HWND>(dialog_log.front().wParam), first);
            // Works in both runs. With the focus on Ok, Enter presses Ok; with the focus outside
            // the dialog, Enter falls back to the default button, which is Ok as well.
            platform::press_key(hDlg, platform::DialogKey::Enter);
        });
        EXPECT_EQ(Run("SETTINGS"), 1);
        EXPECT_EQ(focused, init ? first : top);
        EXPECT_EQ(GetFocus(), top);  // given back when the dialog ends
    }
}

// Command 4 alone ends this dialog, so the commands of Escape (2) and Enter (1) are logged while
// it stays open. The click on Cancel in the next step then makes the third and last command.
TEST_F(Dialogs, EnterIsOkAndEscapeIsCommandTwoWhichClosesNothing) {
    dialog_behaviour = EndOn(4, 0);
    HWND dialog = 0;
    host.on_dialog("SETTINGS", [&](HWND hDlg) {
        dialog = hDlg;
        platform::press_key(GetDlgItem(hDlg, 2), platform::DialogKey::Escape);
        platform::press_key(hDlg, platform::DialogKey::Enter);
    });
    // Waits for a separate step because the keys are handled when the program next takes its
    // input, not inside press_key's caller.
    host.then([&] {
        // Both keys went through and the dialog is still open.
        ASSERT_TRUE(IsWindow(dialog));
        ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, 4)));
    });
    EXPECT_EQ(Run("SETTINGS"), 0);
    std::vector<corvane_test::Msg> commands;
    for (const auto& m : dialog_log)
        if (m.message == WM_COMMAND) commands.push_back(m);
    ASSERT_EQ(commands.size(), 3u);
    // Escape: identifier 2 with the control of that identifier (the edit
    // box here) and BN_CLICKED, so an edit box's EN_CHANGE test fails.
    EXPECT_EQ(commands[0].wParam, 2);
    EXPECT_EQ(HIWORD(commands[0].lParam), BN_CLICKED);
    EXPECT_EQ(commands[1].wParam, IDOK);
    EXPECT_EQ(commands[2].wParam, 4);
}

// What the user's Enter gives (the command, its control and BN_CLICKED),
// by where the focus is and what is disabled; 0: Enter does nothing.
TEST_F(Dialogs, EnterPressesTheFocusedPushButtonElseTheEnabledDefaultOne) {
    struct Case {
        const char* what;
        LPCSTR dialog;
        int focus;     // the control with the focus; 0 for none
        int disabled;  // a control disabled after the focus went there; 0 for none
        int pressed;
    } cases[] = {
        {"focus in the edit box: Ok, the default when the template names none", "SETTINGS", 2, 0, IDOK},
        {"focus on Cancel: Cancel", "SETTINGS", 4, 0, 4},
        {"Ok disabled: nothing", "SETTINGS", 2, IDOK, 0},
        {"the focused push button disabled: nothing, not Ok", "SETTINGS", 4, 4, 0},
        {"the template's default push button", "DEFAULTS", 3, 0, 6},
        {"focus on a check box: the default push button", "DEFAULTS", 7, 0, 6},
        {"focus on Ok, which is not the default: Ok", "DEFAULTS", 1, 0, IDOK},
        {"the named default disabled: nothing, not Ok", "DEFAULTS", 3, 6, 0},
        {"no control 1 and no focus: IDOK all the same, without a control", "CHOICE", 0, 0, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog_log.clear();
        // Answers TRUE to WM_INITDIALOG and ends on no command. The dialog thus outlives whatever
        // Enter gives, and the next step can compare handles while the controls still exist.
        dialog_behaviour = [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; };
        HWND dialog = 0;
        host.on_dialog(c.dialog, [&](HWND hDlg) {
            dialog = hDlg;
            SetFocus(c.focus ? GetDlgItem(hDlg, c.focus) : 0);
            // Comes after SetFocus so that a disabled control can be the one with the focus. Enter
            // must then do nothing, not fall through to Ok.
            if (c.disabled) EnableWindow(GetDlgItem(hDlg, c.disabled), FALSE);
            ASSERT_TRUE(platform::press_key(hDlg, platform::DialogKey::Enter));
        });
        std::vector<corvane_test::Msg> expected;
        // The expected message is built before EndDialog because GetDlgItem needs the live dialog.
        // lParam holds the control's handle in the low word and BN_CLICKED in the high word. In
        // CHOICE there is no control 1, so the handle part is 0.
        host.then([&] {
            if (c.pressed)
                expected.push_back({dialog, WM_COMMAND, static_cast<WPARAM>(c.pressed),
                                    MAKELONG(GetDlgItem(dialog, c.pressed), BN_CLICKED)});
            EndDialog(dialog, 0);
        });
        Run(c.dialog);
        std::vector<corvane_test::Msg> commands;
        for (const auto& m : dialog_log)
            if (m.message == WM_COMMAND) commands.push_back(m);
        EXPECT_MESSAGES(expected, commands);
    }
}

// A quit message ends the modal loop through the dialog's own Cancel: the
// result is what the dialog gave EndDialog, or 0 when it did not end, and
// the quit waits for the program's loop.
TEST_F(Dialogs, AQuitMessageCancelsTheDialogAndStaysForTheProgramsLoop) {
    struct Case {
        const char* what;
        bool ends_on_cancel;
        int result;
    } cases[] = {
        {"a dialog that ends on Cancel returns its own result", true, 5},
        {"a dialog that stays open returns 0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog_log.clear();
        // No control in the template has the identifier 99, so in the second case the Cancel
        // command ends nothing. The modal loop has to stop all the same, and DialogBox then
        // returns 0.
        dialog_behaviour = EndOn(c.ends_on_cancel ? IDCANCEL : 99, 5);
        HWND dialog = 0;
        std::vector<corvane_test::Msg> expected;
        host.on_dialog("DEFAULTS", [&](HWND hDlg) {
            dialog = hDlg;
            // The handles are read while the dialog exists, since the comparison takes place after
            // it has been destroyed. Control 7 comes first because the click is made before the
            // quit is posted.
            expected = {{hDlg, WM_COMMAND, 7, MAKELONG(GetDlgItem(hDlg, 7), BN_CLICKED)},
                        {hDlg, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(hDlg, IDCANCEL), BN_CLICKED)}};
            // What the user did before the quit still reaches the dialog first.
            platform::click_button(GetDlgItem(hDlg, 7));
            PostQuitMessage(3);
        });
        EXPECT_EQ(Run("DEFAULTS"), c.result);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowEnabled(top));
        std::vector<corvane_test::Msg> commands;
        for (const auto& m : dialog_log)
            if (m.message == WM_COMMAND) commands.push_back(m);
        EXPECT_MESSAGES(expected, commands);
        ASSERT_TRUE(platform::quit_pending());
        MSG msg{};
        // GetMessage returns FALSE for WM_QUIT and takes it out of the queue. Besides proving that
        // exit code 3 survived, this lets the next case start without a pending quit.
        EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(msg.wParam, 3u);
    }
}

// The rules behind the table: a default button beyond the last one falls back to the first, as
// with MB_DEFBUTTON3 on two buttons. Escape answers Cancel where there is one, and OK where OK
// stands alone. Without either, as in Yes/No, the answer 0 means that the box stays open.
TEST(MessageBoxLayout, ButtonsDefaultAndKeysOfEveryType) {
    struct Case {
        UINT flags;
        std::vector<int> buttons;
        int default_button;
        int escape;  // also what a quit answers; 0: Escape does nothing
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDYES, 0},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO, 0},
        {MB_RETRYCANCEL | MB_ICONHAND | MB_SYSTEMMODAL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {0x000E, {IDOK}, IDOK, IDOK},  // no such type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        const platform::MessageBoxLayout layout = platform::message_box_layout(c.flags);
        EXPECT_EQ(layout.buttons, c.buttons);
        EXPECT_EQ(layout.default_button(), c.default_button);
        EXPECT_EQ(layout.escape_answer, c.escape);
        EXPECT_EQ(layout.answer_to(platform::DialogKey::Escape), c.escape);
        EXPECT_EQ(layout.quit_answer(), c.escape);
        EXPECT_EQ(layout.answer_to(platform::DialogKey::Enter), c.default_button) << "no focus";
        // 99 is no button of the box, so a focus there counts as none and Enter takes the default.
        // A focused button, tried in the loop below, wins over the default.
        EXPECT_EQ(layout.answer_to(platform::DialogKey::Enter, 99), c.default_button) << "focus elsewhere";
        for (int focused : c.buttons)
            EXPECT_EQ(layout.answer_to(platform::DialogKey::Enter, focused), focused) << "focus on " << focused;
        // Tab moves the focus and never answers the box, not even from the last button.
        EXPECT_EQ(layout.answer_to(platform::DialogKey::Tab, c.buttons.back()), 0);
    }
}

// A message box's frame and labels: a caption and a system menu whose Close
// answers as Escape does, never a minimise or maximise box or a sizing
// border; plain labels, Windows' own.
TEST(MessageBoxLayout, FrameAndLabelsOfEveryType) {
    struct Case {
        UINT flags;
        std::vector<std::string> labels;
        bool close;
    } cases[] = {
        {MB_OK, {"OK"}, true},
        {MB_OKCANCEL, {"OK", "Cancel"}, true},
        {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, false},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {"&Yes", "&No", "Cancel"}, true},
        {MB_YESNO, {"&Yes", "&No"}, false},
        {MB_RETRYCANCEL, {"&Retry", "Cancel"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        const platform::MessageBoxLayout layout = platform::message_box_layout(c.flags);
        EXPECT_EQ(layout.labels, c.labels);
        // Its system menu's entries: frame_test.cpp.
        platform::FrameControls frame;
        frame.caption = true;
        frame.system_menu = true;
        // Close goes with an Escape answer: the two types without one, Abort/Retry/Ignore and
        // Yes/No, expect it off.
        frame.close = c.close;
        // Copied from the layout under test, so the comparison below leaves the menu entries out.
        // The fields not set here keep their defaults and are compared, which is how a stray
        // minimise box or sizing border would show.
        frame.menu = layout.frame.menu;
        EXPECT_EQ(layout.frame, frame);
    }
}

// A frame offers what the style names and nothing else: the About box's
// and the data settings' modal frames no way out but their buttons.
TEST(FrameControls, AFrameOffersWhatItsStyleNames) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, and both must be set for a caption. A
    // test for a nonzero result alone would take the bordered pop-ups for captioned windows.
    // 0x80C00080 is WS_POPUP, WS_CAPTION and DS_MODALFRAME.
    struct Case {
        const char* what;
        DWORD style;
        bool caption, system_menu, minimize, maximize, sizing;
    } cases[] = {
        {"the main window", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, true, true, true, true, true},
        {"the About box", 0x80C00080, true, false, false, false, false},
        {"the data settings", 0x00C00082, true, false, false, false, false},
        {"a modal frame with a system menu", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, true, true,
         false, false, false},
        {"a pop-up without a caption", WS_POPUP | WS_BORDER, false, false, false, false, false},
        {"a border alone is no caption", WS_POPUP | WS_BORDER | WS_SYSMENU, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        const platform::FrameControls frame = platform::frame_controls(c.style);
        EXPECT_EQ(frame.caption, c.caption) << c.what;
        EXPECT_EQ(frame.system_menu, c.system_menu) << c.what;
        EXPECT_EQ(frame.close, c.system_menu) << c.what << ": Close comes with the system menu";
        EXPECT_EQ(frame.minimize_box, c.minimize) << c.what;
        EXPECT_EQ(frame.maximize_box, c.maximize) << c.what;
        EXPECT_EQ(frame.sizing_border, c.sizing) << c.what;
    }
}

// The headless host answers a scripted key from the same layout.
TEST_F(Dialogs, AMessageBoxAnswersScriptedKeysAsItsLayoutSays) {
    using platform::DialogKey;
    struct Case {
        const char* what;
        UINT flags;
        std::vector<platform::BoxAnswer> script;
        int answer;
    } cases[] = {
        {"Enter: the default button", MB_YESNOCANCEL | MB_DEFBUTTON2, {DialogKey::Enter}, IDNO},
        {"Escape: Cancel", MB_YESNOCANCEL | MB_DEFBUTTON2, {DialogKey::Escape}, IDCANCEL},
        {"Escape at a lone OK: OK", MB_OK | MB_ICONHAND, {DialogKey::Escape}, IDOK},
        {"Escape does nothing at Yes/No; then a click", MB_YESNO, {DialogKey::Escape, IDNO}, IDNO},
        {"nothing scripted: as Enter", MB_RETRYCANCEL | MB_DEFBUTTON2, {}, IDCANCEL},
        {"a click on a button", MB_ABORTRETRYIGNORE, {IDIGNORE}, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers queue up in order. A key that answers nothing, such as Escape at Yes/No, is used
        // up and the same box goes on to the next entry.
        for (const platform::BoxAnswer& answer : c.script) host.answer_message_boxes({answer});
        EXPECT_EQ(MessageBox(top, c.what, "Corvane", c.flags), c.answer);
        EXPECT_EQ(host.message_boxes().back().answer, c.answer);
    }
    // Escape leaves a Yes/No box open and no further answer follows. The host throws here,
    // although a box with nothing scripted at all is answered as by Enter; an unfinished script
    // thus shows as an error and not as a silent Yes.
    host.answer_message_boxes({DialogKey::Escape});
    EXPECT_THROW(MessageBox(top, "Save now?", "Corvane", MB_YESNO), platform::ScriptError);
}

// A pending quit ends a box at once with Escape's answer, 0 where Escape
// does nothing; the quit and the scripted answers wait.
TEST_F(Dialogs, AMessageBoxUnderAPendingQuitGivesItsQuitAnswer) {
    struct Case {
        UINT flags;
        int scripted;
        int answer;
    } cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_OKCANCEL, IDOK, IDCANCEL},
        {MB_YESNOCANCEL, IDYES, IDCANCEL},
        {MB_YESNO, IDYES, 0},
        {MB_ABORTRETRYIGNORE, IDRETRY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.flags);
        // Queued before the quit so that it is there to be taken by mistake. For Yes/No/Cancel the
        // first box must give IDCANCEL and leave the scripted IDYES to the second.
        host.answer_message_boxes({c.scripted});
        PostQuitMessage(0);
        EXPECT_EQ(MessageBox(top, "Save now?", "Corvane", c.flags), c.answer);
        EXPECT_TRUE(IsWindowEnabled(top));
        ASSERT_TRUE(platform::quit_pending());
        MSG msg{};
        // Takes the quit out of the queue. Only then can the second box run normally and use up
        // the answer that waited, which also leaves the queue empty for the next case.
        EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
        EXPECT_EQ(MessageBox(top, "Save now?", "Corvane", c.flags), c.scripted) << "the answer waited";
    }
}

TEST_F(Dialogs, TabMovesAmongEnabledTabStopsAndWraps) {
    dialog_behaviour = EndOn(4, 0);
    std::vector<WORD> focus_ids;
    HWND dialog = 0;
    // Maps handles to identifiers while the controls exist. After Run they are destroyed and
    // GetWindowWord could no longer be asked.
    std::map<HWND, WORD> ids;
    host.on_dialog("SETTINGS", [&](HWND hDlg) {
        dialog = hDlg;
        for (HWND child : platform::child_windows(hDlg)) ids[child] = GetWindowWord(child, GWW_ID);
        for (int i = 0; i < 4; ++i) platform::press_key(hDlg, platform::DialogKey::Tab);
        platform::press_key(hDlg, platform::DialogKey::ShiftTab);
    });
    host.then([&] { platform::click_button(GetDlgItem(dialog, 4)); });
    // Record the focus after every key.
    platform::MessageSpy spy;
    EXPECT_EQ(Run("SETTINGS"), 0);
    // The spy also sees the focus return to the owner when the dialog ends. That window is not in
    // the map, so the list holds the dialog's controls alone.
    for (const auto& m : corvane_test::Logged(spy, {WM_SETFOCUS}))
        if (ids.contains(m.hwnd)) focus_ids.push_back(ids[m.hwnd]);
    // Ok (first), then Tab: edit, Cancel, Ok (the disabled button and the
    // list without a tab stop are skipped), edit; Shift+Tab: Ok.
    EXPECT_EQ(focus_ids, (std::vector<WORD>{1, 2, 4, 1, 2, 1}));
}

// The result 7 is kept although no modal loop has started yet. The host lists no dialog and needs
// no script, because the dialog never gets as far as waiting for input.
TEST_F(Dialogs, EndDialogDuringInitDialogRunsNoLoop) {
    dialog_behaviour = [](HWND hDlg, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) EndDialog(hDlg, 7);
        return TRUE;
    };
    EXPECT_EQ(Run("SETTINGS"), 7);
    EXPECT_TRUE(host.dialogs().empty());
}

// A missing template and a null dialog procedure both give -1, which differs from the 0 of a
// dialog that did not end by itself. The owner must be enabled afterwards, or the program would be
// left without a window that takes input.
TEST_F(Dialogs, AMissingTemplateCannotBeCreated) {
    EXPECT_EQ(Run("NOSUCHDIALOG"), -1);
    EXPECT_EQ(DialogBox(instance, "SETTINGS", top, nullptr), -1);
    EXPECT_TRUE(IsWindowEnabled(top));
}

TEST_F(Dialogs, TimersAndPaintsOfTheOwnerGoOnWhileTheDialogRuns) {
    SetTimer(top, 1, 100, nullptr);
    InvalidateRect(top, nullptr, TRUE);
    dialog_behaviour = EndOn(1, 1);
    platform::MessageSpy spy;
    HWND dialog = 0;
    // Does nothing but keep the handle, so that control goes back to the modal loop and the
    // owner's pending paint can be delivered.
    host.on_dialog("SETTINGS", [&](HWND hDlg) { dialog = hDlg; });
    // 150 ms is past the timer's 100 ms, so one tick falls due. The click waits for a step of its
    // own, which gives the loop a turn to deliver WM_TIMER before the dialog ends.
    host.then([&] { clock.advance_ms(150); });
    host.then([&] { platform::click_button(GetDlgItem(dialog, 1)); });
    EXPECT_EQ(Run("SETTINGS"), 1);
    bool painted = false, timed = false;
    for (const auto& m : corvane_test::Logged(spy, {WM_PAINT, WM_TIMER})) {
        if (m.hwnd == top && m.message == WM_PAINT) painted = true;
        if (m.hwnd == top && m.message == WM_TIMER) timed = true;
    }
    EXPECT_TRUE(painted);
    EXPECT_TRUE(timed);
    KillTimer(top, 1);
}

// Collects the text at each EN_CHANGE, whether the program or the user caused it. One call of
// type_text adds one entry, not one for each character. The limit of 5 binds typing and not
// SetDlgItemText.
TEST_F(Dialogs, EditBoxLimitsTypingAndTellsEveryChange) {
    dialog_behaviour = EndOn(4, 0);
    HWND dialog = 0;
    std::vector<std::string> texts;
    dialog_behaviour = [&](HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_COMMAND && wParam == 2 && HIWORD(lParam) == EN_CHANGE) {
            // 16 bytes are enough for the longest text here: five two-byte characters and the
            // terminator take 11. A longer test text needs a larger buffer.
            char text[16];
            GetDlgItemText(hDlg, 2, text, sizeof text);
            texts.push_back(text);
            // The low word of lParam is the edit box's handle. WM_GETTEXTLENGTH counts bytes,
            // unlike the typing limit: for five characters of two bytes each it gives 10, as
            // strlen does.
            EXPECT_EQ(SendMessage(LOWORD(lParam), WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(strlen(text)));
        }
        if (message == WM_COMMAND && wParam == 4) EndDialog(hDlg, 0);
        return message == WM_INITDIALOG;
    };
    host.on_dialog("SETTINGS", [&](HWND hDlg) {
        dialog = hDlg;
        SendDlgItemMessage(hDlg, 2, EM_LIMITTEXT, 5, 0);
        SetDlgItemText(hDlg, 2, "8000");                               // the program's text: no limit applies
        ASSERT_TRUE(platform::type_text(GetDlgItem(hDlg, 2), "110250"));  // the user's: cut to 5
    });
    host.then([&] {
        // Characters, not bytes, count: "Ä" is one.
        platform::type_text(GetDlgItem(dialog, 2), "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84");
    });
    host.then([&] {
        // The program's text may be longer than the limit; the user's
        // deletion keeps what is left of it.
        SetDlgItemText(dialog, 2, "12345678");
        // Seven characters are over the limit of 5 but are the start of the eight already there,
        // so this counts as a deletion and is not cut.
        platform::type_text(GetDlgItem(dialog, 2), "1234567");
    });
    host.then([&] {
        platform::type_text(GetDlgItem(dialog, 2), "");
    });
    host.then([&] { platform::click_button(GetDlgItem(dialog, 4)); });
    Run("SETTINGS");
    EXPECT_EQ(texts, (std::vector<std::string>{"8000", "11025", "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
                                              "12345678", "1234567", ""}));
}

// A plain radio button reports a click and leaves its mark to the program; an automatic one marks
// itself and clears its automatic neighbour. No WS_GROUP separates the two kinds in the template,
// so the plain button's mark must survive on account of its style.
TEST_F(Dialogs, RadioButtonsCheckOnlyAsTheProgramSaysUnlessAutomatic) {
    HWND dialog = 0;
    std::vector<bool> checks;
    auto checked = [&](int id) { return platform::button_view(GetDlgItem(dialog, id))->checked; };
    dialog_behaviour = [&](HWND hDlg, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && wParam == 40) ADD_FAILURE() << "a group box took a click";
        return message == WM_INITDIALOG;
    };
    host.on_dialog("CHOICE", [&](HWND hDlg) {
        dialog = hDlg;
        // Checks 11 and clears the rest of 10 to 12. It raises no WM_COMMAND, as the final list of
        // commands shows.
        CheckRadioButton(hDlg, 10, 12, 11);
        EXPECT_FALSE(checked(10));
        EXPECT_TRUE(checked(11));
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 11), 1u);
        EXPECT_FALSE(checked(20));  // outside the range: untouched
        platform::click_button(GetDlgItem(hDlg, 12));
        platform::click_button(GetDlgItem(hDlg, 20));
        platform::click_button(GetDlgItem(hDlg, 40));
    });
    host.then([&] {
        EXPECT_FALSE(checked(12)) << "a plain radio button checked itself";
        EXPECT_TRUE(checked(11));
        EXPECT_TRUE(checked(20));
        platform::click_button(GetDlgItem(dialog, 21));
    });
    host.then([&] {
        EXPECT_FALSE(checked(20));
        EXPECT_TRUE(checked(21));
        EXPECT_TRUE(checked(11)) << "an automatic radio button unchecked a plain one";
        EndDialog(dialog, 3);
    });
    EXPECT_EQ(Run("CHOICE"), 3);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{12, 20, 21}));
}

TEST_F(Dialogs, ListBoxesKeepTheirOrderAndNotifyOnlyWithLbsNotify) {
    HWND dialog = 0;
    std::vector<std::pair<WPARAM, WORD>> notes;
    dialog_behaviour = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_COMMAND) notes.emplace_back(wParam, HIWORD(lParam));
        return message == WM_INITDIALOG;
    };
    host.on_dialog("CHOICE", [&](HWND hDlg) {
        dialog = hDlg;
        // Both lists get the same entries, so LBS_NOTIFY accounts for the difference in
        // notifications. The mixed case and the bracket would move if a list sorted them.
        for (int id : {30, 31})
            for (const char* entry : {"take2.voc", "Take1.voc", "[sub]"})
                SendDlgItemMessage(hDlg, id, LB_ADDSTRING, 0, MAKELPSTR(entry));
        EXPECT_EQ(SendDlgItemMessage(hDlg, 30, LB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessage(hDlg, 30, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(SendDlgItemMessage(hDlg, 30, LB_GETTEXTLEN, 2, 0), 5);
        platform::click_list_item(GetDlgItem(hDlg, 30), 1);
        // A double click counts as a selection first: it gives LBN_SELCHANGE and then LBN_DBLCLK.
        // With the single click before it, that makes the three notes expected at the end.
        platform::double_click_list_item(GetDlgItem(hDlg, 30), 2);
        // Selects the entry without a notification, as list 31 lacks LBS_NOTIFY. The next step
        // reads selection 0 to show that the click did arrive.
        platform::click_list_item(GetDlgItem(hDlg, 31), 0);
        EXPECT_FALSE(platform::click_list_item(GetDlgItem(hDlg, 30), 3));  // no such entry
    });
    host.then([&] {
        EXPECT_EQ(platform::list_box_view(GetDlgItem(dialog, 30))->items,
                  (std::vector<std::string>{"take2.voc", "Take1.voc", "[sub]"}));
        EXPECT_EQ(SendDlgItemMessage(dialog, 30, LB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessage(dialog, 31, LB_GETCURSEL, 0, 0), 0);
        SendDlgItemMessage(dialog, 30, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, 30, LB_GETCURSEL, 0, 0), LB_ERR);
        EndDialog(dialog, 0);
    });
    Run("CHOICE");
    EXPECT_EQ(notes, (std::vector<std::pair<WPARAM, WORD>>{{30, LBN_SELCHANGE}, {30, LBN_SELCHANGE}, {30, LBN_DBLCLK}}));
}

TEST_F(Dialogs, ComboBoxTellsOnlyTheUsersChoice) {
    HWND dialog = 0;
    std::vector<WORD> notes;
    dialog_behaviour = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_COMMAND && wParam == 3) notes.push_back(HIWORD(lParam));
        return message == WM_INITDIALOG;
    };
    host.on_dialog("SETTINGS", [&](HWND hDlg) {
        dialog = hDlg;
        for (const char* name : {"8 bits unpacked", "4 bits packed", "2.5 bits packed"})
            SendDlgItemMessage(hDlg, 3, CB_ADDSTRING, 0, MAKELPSTR(name));
        EXPECT_EQ(SendDlgItemMessage(hDlg, 3, CB_SETCURSEL, 1, 0), 1);
        // An index past the end does more than fail: it also clears the selection that the line
        // before had set, so CB_GETCURSEL gives CB_ERR too.
        EXPECT_EQ(SendDlgItemMessage(hDlg, 3, CB_SETCURSEL, 11, 0), CB_ERR);  // no such entry: none
        EXPECT_EQ(SendDlgItemMessage(hDlg, 3, CB_GETCURSEL, 0, 0), CB_ERR);
        // Starts the user's choice from entry 0, so that choosing 2 is a real change. None of the
        // program's three CB_SETCURSEL calls may add a note.
        SendDlgItemMessage(hDlg, 3, CB_SETCURSEL, 0, 0);
        platform::choose_combo_item(GetDlgItem(hDlg, 3), 2);
    });
    host.then([&] {
        EXPECT_EQ(SendDlgItemMessage(dialog, 3, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessage(dialog, 3, CB_GETCOUNT, 0, 0), 3);
        EndDialog(dialog, 0);
    });
    Run("SETTINGS");
    EXPECT_EQ(notes, (std::vector<WORD>{CBN_SELCHANGE}));
}

// MAKELPSTR hands out a token that fits an LPARAM and is looked up again by string_param. The 256
// further calls use the ring up once and take over the first token's slot. The old token must then
// give null and not the string "other", so a message has to use its token promptly.
TEST(StringParams, TokensGoStaleAfterAFullRing) {
    const char* text = "8 bits unpacked";
    LPARAM token = MAKELPSTR(text);
    EXPECT_EQ(platform::string_param(token), text);
    for (int i = 0; i < 256; ++i) MAKELPSTR("other");
    EXPECT_EQ(platform::string_param(token), nullptr);
    EXPECT_EQ(platform::string_param(0), nullptr);
    EXPECT_EQ(platform::string_param(MAKELONG(0x1234, 0)), nullptr);  // a plain number is no string
}

// Text is UTF-8, so a step back has to skip the continuation byte: from offset 4 it goes to 2,
// where the two-byte character starts. At the start of the text it stays put.
TEST(TextHelpers, AnsiPrevStepsBackOneWholeCharacter) {
    const char text[] = "ab\xC3\xA4/";  // "abä/"
    EXPECT_EQ(AnsiPrev(text, text + 5), text + 4);
    EXPECT_EQ(AnsiPrev(text, text + 4), text + 2);  // both bytes of "ä"
    EXPECT_EQ(AnsiPrev(text, text), text);
    char name[] = "Über.voc";
    // Source and destination are the same buffer, and the name must come through unchanged, its
    // two-byte first letter included.
    OemToAnsi(name, name);
    EXPECT_STREQ(name, "Über.voc");
}

}  // namespace
