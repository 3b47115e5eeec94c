// The built-in controls: push buttons tell their parent of clicks, scroll
// bars move only when the program moves them, static text keeps its
// alignment and a path static shows its end, an edit box bounds what the
// user adds in characters; the user's input reaches only windows that can
// take it.

#include <gtest/gtest.h>

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/static_text.h"
#include "platform/dialog_input.h"
#include "platform/input.h"
#include "resources/dialog_templates.h"
#include "window_fixture.h"

namespace {

using corvane_test::Msg;

// Fixture for the controls' tests. The top window is shown before each test because children of a
// hidden window take no input, so without it clicks and scroll actions would be refused. The base
// SetUp has to run first, since `top` is inherited from it, and the Pump clears what showing the
// window queued, so a test starts with its own messages.
class Controls : public corvane_test::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ShowWindow(top, SW_SHOWNORMAL);
        Pump();
    }
};

// Follows a click from the simulated user to the parent: click_button only queues the message, and
// Pump lets the program take it. The second button is made as "button" in lower case with no BS_
// style, so class names match regardless of case and a plain button counts as a push button too.
TEST_F(Controls, AClickOnAPushButtonSendsItsParentTheCommand) {
    HWND play = Child("BUTTON", "Play", WS_VISIBLE | BS_PUSHBUTTON, 1);
    HWND stop = Child("button", "Stop", WS_VISIBLE, 2);
    ASSERT_TRUE(play && stop);
    platform::MessageSpy spy;
    EXPECT_TRUE(platform::click_button(stop));
    EXPECT_TRUE(platform::click_button(play));
    // Nothing runs until the program takes its messages.
    EXPECT_TRUE(corvane_test::Logged(spy, {WM_COMMAND}).empty());
    Pump();
    // The messages come in the order of the clicks, Stop before Play, not in the order the buttons
    // were made. wParam carries the control's identifier, and lParam packs the window in its low
    // word and the notification in its high word.
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_COMMAND, 2, MAKELONG(stop, BN_CLICKED)},
                                      {top, WM_COMMAND, 1, MAKELONG(play, BN_CLICKED)}}),
                    corvane_test::Logged(spy, {WM_COMMAND}));
    EXPECT_EQ(platform::button_view(play)->kind, platform::ButtonKind::Push);
}

// Each refusal has its own cause: the target's own state or class first, then the state of its
// top-level window. The `shown` button is used again for the later checks, so its refusals there
// can come only from the parent.
TEST_F(Controls, InputReachesOnlyWindowsThatCanTakeIt) {
    HWND shown = Child("BUTTON", "Play", WS_VISIBLE, 1);
    HWND hidden = Child("BUTTON", "Start", 0, 7);
    HWND disabled = Child("BUTTON", "Pause", WS_VISIBLE | WS_DISABLED, 4);
    HWND label = Child("STATIC", "8000", WS_VISIBLE, 6);
    struct Case {
        const char* what;
        HWND target;
        bool taken;
    } cases[] = {
        {"a shown, enabled button", shown, true},
        {"a hidden button", hidden, false},
        {"a disabled button", disabled, false},
        {"a static control, which is no button", label, false},
        {"no window at all", 0x7777, false},
    };
    // click_button's result says whether the click was taken. 0x7777 is a handle no window has
    // here, and it must be answered with false like the other refusals.
    for (const Case& c : cases) EXPECT_EQ(platform::click_button(c.target), c.taken) << c.what;

    // A disabled top-level window (a modal box is open) takes nothing.
    EnableWindow(top, FALSE);
    EXPECT_FALSE(platform::click_button(shown));
    // Closing is user input as well, so a disabled top-level window refuses it just as its buttons
    // refuse clicks.
    EXPECT_FALSE(platform::request_close(top));
    // Enabled again before it is hidden, so that the next refusal is due to hiding alone.
    EnableWindow(top, TRUE);
    // A hidden parent hides its children.
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(platform::click_button(shown));
}

// Checks both the return values, which tell the state before the call, and the host's list of
// changes, which gets an entry when a state really changes. Five calls give four entries, because
// disabling a window that is already disabled changes nothing.
TEST_F(Controls, ShowingAndEnablingAChildIsReportedToTheHost) {
    HWND start = Child("BUTTON", "Start", 0, 7);
    // Creating the windows and showing the top one may have been reported already, so the list is
    // emptied to leave just the changes made below.
    host.clear_changes();
    // ShowWindow returns whether the window was visible before: the button was made without
    // WS_VISIBLE, so this gives false and the hiding after it gives true.
    EXPECT_FALSE(ShowWindow(start, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(start, SW_HIDE));
    EXPECT_FALSE(EnableWindow(start, FALSE));  // it was enabled
    EXPECT_TRUE(EnableWindow(start, FALSE));   // now it was disabled
    SetWindowText(start, "Go");
    using platform::WindowChange;
    std::vector<std::pair<HWND, WindowChange>> expected = {{start, WindowChange::Visibility},
                                                           {start, WindowChange::Visibility},
                                                           {start, WindowChange::Enabled},
                                                           {start, WindowChange::Text}};
    EXPECT_EQ(host.changes(), expected);
}

// The program's side of a scroll bar: a fresh bar has the range 0..0, and a position is clamped
// both when it is set and when the range changes under it.
TEST_F(Controls, AScrollBarStartsEmptyAndKeepsItsPositionInRange) {
    HWND bar = Child("SCROLLBAR", nullptr, WS_VISIBLE | SBS_HORZ, 5);
    ASSERT_NE(bar, 0);
    auto view = platform::scroll_bar_view(bar);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->min, 0);
    EXPECT_EQ(view->max, 0);
    EXPECT_FALSE(view->vertical);

    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    // The rows form a chain: each `previous` is the `kept` of the row before, so they cannot be
    // reordered alone. Asking for 300 in 0..211 keeps 211, and the next call, asking for -5,
    // returns that 211 and keeps 0.
    struct Case {
        int asked, previous, kept;
    } cases[] = {{131, 0, 131}, {300, 131, 211}, {-5, 211, 0}, {211, 0, 211}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetScrollPos(bar, SB_CTL, c.asked, TRUE), c.previous) << "asked " << c.asked;
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.kept) << "asked " << c.asked;
    }
    // A narrower range pulls the position in.
    SetScrollRange(bar, SB_CTL, 10, 100, TRUE);
    // The last row left the position at 211, so the range 10..100 pulls it to its nearer end, 100.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
    // Starting at -1, outside the range that was set, shows that GetScrollRange really wrote both
    // values.
    int low = -1, high = -1;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 100);
    // Only scroll bar controls have these.
    EXPECT_EQ(SetScrollPos(top, SB_CTL, 5, TRUE), 0);
    // SB_HORZ means a window's own bar, not a scroll bar control, so the call returns 0 and
    // changes nothing: the position read next is still 100, not 5.
    EXPECT_EQ(SetScrollPos(bar, SB_HORZ, 5, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
}

// The user's side of a scroll bar: scroll_action queues WM_HSCROLL or WM_VSCROLL for the parent,
// by the bar's direction, and leaves the position alone. The parent has to answer with
// SetScrollPos for the thumb to move, and as nothing here does so, the bar still stands at 131 at
// the end.
TEST_F(Controls, TheUsersScrollActionsOnlyTellTheParent) {
    HWND bar = Child("SCROLLBAR", nullptr, WS_VISIBLE | SBS_HORZ, 5);
    HWND vertical = Child("SCROLLBAR", nullptr, WS_VISIBLE | SBS_VERT, 8);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    SetScrollPos(bar, SB_CTL, 131, FALSE);
    platform::MessageSpy spy;
    EXPECT_TRUE(platform::scroll_action(bar, SB_LINERIGHT, 0));
    EXPECT_TRUE(platform::scroll_action(bar, SB_THUMBTRACK, 150));
    EXPECT_TRUE(platform::scroll_action(bar, SB_THUMBPOSITION, 160));
    // The position goes along just with the two thumb codes. The 99 given here is dropped, and the
    // parent finds 0 in the low word of lParam.
    EXPECT_TRUE(platform::scroll_action(bar, SB_PAGELEFT, 99));  // no position with a page
    EXPECT_TRUE(platform::scroll_action(bar, SB_ENDSCROLL, 0));
    EXPECT_TRUE(platform::scroll_action(vertical, SB_LINEDOWN, 0));
    // An unknown code is refused and queues nothing, which the exact list of messages below
    // confirms.
    EXPECT_FALSE(platform::scroll_action(bar, 9, 0));  // no such code
    Pump();
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_HSCROLL, SB_LINERIGHT, MAKELONG(0, bar)},
                                      {top, WM_HSCROLL, SB_THUMBTRACK, MAKELONG(150, bar)},
                                      {top, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(160, bar)},
                                      {top, WM_HSCROLL, SB_PAGELEFT, MAKELONG(0, bar)},
                                      {top, WM_HSCROLL, SB_ENDSCROLL, MAKELONG(0, bar)},
                                      {top, WM_VSCROLL, SB_LINEDOWN, MAKELONG(0, vertical)}}),
                    corvane_test::Logged(spy, {WM_HSCROLL, WM_VSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 131);
}

// A bar's parts along it, as Windows lays them out: square arrow boxes at
// the ends, a square thumb in the trough in proportion to the position.
TEST_F(Controls, AScrollBarsPartsLieWhereWindowsPutsThem) {
    using platform::Span;
    // In a bar of 400 by 16 the trough is 16..384, 368 long, which leaves the thumb 368 - 16 = 352
    // pixels of travel. Position 131 of 0..211 gives 131 * 352 / 211 = 218, truncated, so the
    // thumb lies at 16 + 218 = 234. With the range 100..300 the position counts from its start:
    // 100 * 352 / 200 = 176, so 192. Spans include their start and exclude their end.
    struct Case {
        const char* what;
        int length, thickness, min, max, pos;
        Span line_up, line_down, trough;
        // Empty when no thumb can be drawn, either because the range is empty or because the
        // trough is shorter than the bar is thick. Both page areas are then empty spans at 0, even
        // if the trough still has some length.
        std::optional<Span> thumb;
        Span page_up, page_down;
    } cases[] = {
        {"at the start", 400, 16, 0, 211, 0, {0, 16}, {384, 400}, {16, 384}, Span{16, 32}, {16, 16}, {32, 384}},
        {"at the end", 400, 16, 0, 211, 211, {0, 16}, {384, 400}, {16, 384}, Span{368, 384}, {16, 368}, {384, 384}},
        {"in proportion, truncated", 400, 16, 0, 211, 131, {0, 16}, {384, 400}, {16, 384},
         Span{16 + 131 * 352 / 211, 16 + 131 * 352 / 211 + 16}, {16, 16 + 131 * 352 / 211},
         {16 + 131 * 352 / 211 + 16, 384}},
        {"a range not from 0", 400, 16, 100, 300, 200, {0, 16}, {384, 400}, {16, 384}, Span{192, 208},
         {16, 192}, {208, 384}},
        {"a position outside the range is its end", 400, 16, 0, 10, 50, {0, 16}, {384, 400}, {16, 384},
         Span{368, 384}, {16, 368}, {384, 384}},
        {"an empty range: no thumb", 400, 16, 0, 0, 0, {0, 16}, {384, 400}, {16, 384}, std::nullopt, {}, {}},
        {"a trough shorter than the thumb: no thumb", 40, 16, 0, 211, 5, {0, 16}, {24, 40}, {16, 24},
         std::nullopt, {}, {}},
        {"a trough just as long: the thumb fills it", 48, 16, 0, 211, 100, {0, 16}, {32, 48}, {16, 32},
         Span{16, 32}, {16, 16}, {32, 32}},
        {"too short for two arrows: half each", 20, 16, 0, 211, 5, {0, 10}, {10, 20}, {10, 10},
         std::nullopt, {}, {}},
    };
    // The parts must meet without gap or overlap: page_up ends where the thumb starts and
    // page_down starts where it ends, so a pixel of the trough belongs to one part alone.
    for (const Case& c : cases) {
        const platform::ScrollBarParts parts =
            platform::scroll_bar_parts(c.length, c.thickness, c.min, c.max, c.pos);
        EXPECT_EQ(parts.line_up, c.line_up) << c.what;
        EXPECT_EQ(parts.line_down, c.line_down) << c.what;
        EXPECT_EQ(parts.trough, c.trough) << c.what;
        EXPECT_EQ(parts.thumb, c.thumb) << c.what;
        EXPECT_EQ(parts.page_up, c.page_up) << c.what;
        EXPECT_EQ(parts.page_down, c.page_down) << c.what;
    }
}

// A page area held down pages until the thumb reaches the pointer: a bar
// of 400 by 16 at position 131 has its thumb at 234..250.
TEST_F(Controls, AHeldPageAreaPagesUntilTheThumbReachesThePointer) {
    using platform::ScrollBarPart;
    const platform::ScrollBarParts parts = platform::scroll_bar_parts(400, 16, 0, 211, 131);
    // The rows below are written for a thumb at just this place, so the test stops here if the
    // layout differs instead of failing row after row.
    ASSERT_EQ(parts.thumb, (platform::Span{234, 250}));
    // The rows probe both sides of each border. Spans leave out their end, so 249 is still the
    // thumb and 250 is already the page area. Holding one page area goes on paging only while the
    // pointer lies in that same area, so a pointer that the thumb has reached or passed stops it.
    struct Case {
        const char* what;
        int along;
        ScrollBarPart part;  // what lies there
        bool page_down, page_up;  // whether each held area goes on paging
    } cases[] = {
        {"the left arrow", 3, ScrollBarPart::LineUp, false, false},
        {"the right arrow", 390, ScrollBarPart::LineDown, false, false},
        {"the trough's start", 16, ScrollBarPart::PageUp, false, true},
        {"just before the thumb", 233, ScrollBarPart::PageUp, false, true},
        {"the thumb's first pixel", 234, ScrollBarPart::Thumb, false, false},
        {"the thumb's last", 249, ScrollBarPart::Thumb, false, false},
        {"just after it", 250, ScrollBarPart::PageDown, true, false},
        {"the trough's end", 383, ScrollBarPart::PageDown, true, false},
        {"before the bar", -1, ScrollBarPart::None, false, false},
        {"past it", 400, ScrollBarPart::None, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::scroll_bar_part_at(parts, c.along), c.part) << c.what;
        EXPECT_EQ(platform::page_repeat_goes_on(parts, ScrollBarPart::PageDown, c.along, true), c.page_down)
            << c.what;
        EXPECT_EQ(platform::page_repeat_goes_on(parts, ScrollBarPart::PageUp, c.along, true), c.page_up)
            << c.what;
        EXPECT_FALSE(platform::page_repeat_goes_on(parts, ScrollBarPart::PageDown, c.along, false))
            << c.what << ": off the bar across, the repeat waits";
        EXPECT_FALSE(platform::page_repeat_goes_on(parts, ScrollBarPart::Thumb, c.along, true))
            << c.what << ": only page areas repeat";
    }
    // Paging right from 131 with the pointer at 330: 147 puts the thumb at
    // 261..277, 163 at 287..303, 179 at 314..330 (the pointer just after
    // it), 195 at 341..357, past it.
    int pos = 131, pages = 0;
    // Plays the repeat as a program would, with the parts laid out anew for each position and
    // pages of 16 kept within 211. At 179 the thumb ends at 330, so the pointer at 330 is the
    // first pixel of the page area and one more page follows, which makes four.
    while (platform::page_repeat_goes_on(platform::scroll_bar_parts(400, 16, 0, 211, pos), ScrollBarPart::PageDown, 330,
                               true)) {
        pos = std::min(pos + 16, 211);
        ++pages;
    }
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(pos, 195);
    // At the end nothing is left to page: the thumb stands at the trough's end.
    EXPECT_FALSE(platform::page_repeat_goes_on(platform::scroll_bar_parts(400, 16, 0, 211, 211),
                                               ScrollBarPart::PageDown, 383, true));
}

// A thumb dragged more than two thicknesses from its bar goes back.
TEST_F(Controls, AThumbDragHoldsWithinTwoThicknessesOfTheBar) {
    // The zone is the bar's rectangle grown by twice its thickness on all sides, here 32 pixels,
    // with the near edge included and the far one excluded. Across it runs from -32 up to but not
    // including 16 + 32 = 48, and along from -32 up to but not including 432. Both coordinates
    // must lie inside.
    struct Case {
        const char* what;
        int along, across;
        bool holds;
    } cases[] = {
        {"on the bar", 200, 8, true},
        {"just above, and far along", 399, -1, true},
        {"two thicknesses above", 200, -32, true},
        {"one pixel further", 200, -33, false},
        {"two thicknesses below", 200, 16 + 31, true},
        {"one pixel further below", 200, 16 + 32, false},
        {"two thicknesses before the start", -32, 8, true},
        {"further before it", -33, 8, false},
        {"two thicknesses past the end", 400 + 31, 8, true},
        {"further past it", 400 + 32, 8, false},
        {"far off a corner", -100, -100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::thumb_drag_holds(400, 16, c.along, c.across), c.holds) << c.what;
    // The reach grows with the bar's thickness.
    EXPECT_TRUE(platform::thumb_drag_holds(400, 32, 200, -64));
    EXPECT_FALSE(platform::thumb_drag_holds(400, 32, 200, -65));
}

// The user's actions count as unanswered until the bar hands them on.
TEST_F(Controls, AScrollBarCountsTheActionsItHasNotHandedOnYet) {
    HWND bar = Child("SCROLLBAR", nullptr, WS_VISIBLE | SBS_HORZ, 5);
    SetScrollRange(bar, SB_CTL, 0, 211, FALSE);
    EXPECT_EQ(platform::scroll_bar_view(bar)->unanswered, 0);
    EXPECT_TRUE(platform::scroll_action(bar, SB_PAGERIGHT, 0));
    EXPECT_TRUE(platform::scroll_action(bar, SB_PAGERIGHT, 0));
    EXPECT_EQ(platform::scroll_bar_view(bar)->unanswered, 2);
    EnableWindow(bar, FALSE);
    EXPECT_FALSE(platform::scroll_action(bar, SB_PAGERIGHT, 0)) << "a disabled bar takes none";
    EXPECT_EQ(platform::scroll_bar_view(bar)->unanswered, 2);
    // The bar is disabled by now, yet the two actions it took earlier are still handed on.
    // Disabling stops new input and does not cancel what is queued.
    Pump();
    EXPECT_EQ(platform::scroll_bar_view(bar)->unanswered, 0);
}

// A list box shows whole rows: unless LBS_NOINTEGRALHEIGHT its height is
// cut to them, inside its border, when it is made and whenever it is sized.
TEST_F(Controls, AListBoxIsCutToTheWholeRowsItsHeightHolds) {
    // The border counts twice, at the top and at the bottom. For 102 high with rows of 14 and a
    // border of 1, the inside is 100, which holds 7 rows or 98, so the height is 98 + 2 = 100. For
    // 99 it is 97 inside, 6 rows, 84 + 2 = 86. A height that holds no whole row, such as 15, and a
    // row height of 0 leave the height as it is.
    struct Case {
        int height, item_height, border, expected;
    } cases[] = {{102, 14, 1, 100}, {100, 14, 1, 100}, {99, 14, 1, 86},  {102, 14, 0, 98},
                 {16, 14, 1, 16},   {15, 14, 1, 15},   {10, 14, 1, 10},  {0, 14, 1, 0},
                 {102, 0, 1, 102},  {58, 16, 1, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::integral_list_height(c.height, c.item_height, c.border), c.expected)
            << c.height << " high, rows of " << c.item_height << ", border " << c.border;

    // The rows are the font's height: 16 here, without a host to say.
    ASSERT_EQ(platform::list_item_height(), 16);
    auto list = [this](DWORD style, int height) {
        return CreateWindow("LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | style, 2, 54, 70, height, top, 18, 1, nullptr);
    };
    // Gives -1 for a window that does not exist, so a list box that could not be made shows up as
    // a failed comparison and not as a read from an empty optional.
    auto height_of = [](HWND hwnd) {
        const std::optional<platform::WindowView> view = platform::window_view(hwnd);
        return view ? view->rect.bottom - view->rect.top : -1;
    };
    HWND bordered = list(WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 102);
    // 102 less the two border lines is 100, which holds 6 rows of 16, so the height is 98. Without
    // a border it is 102 / 16, also 6 rows, so 96.
    EXPECT_EQ(height_of(bordered), 6 * 16 + 2);
    EXPECT_EQ(platform::list_box_view(bordered)->item_height, 16);
    EXPECT_EQ(platform::list_box_view(bordered)->border, 1);
    HWND plain = list(0, 102);
    EXPECT_EQ(height_of(plain), 6 * 16);
    EXPECT_EQ(platform::list_box_view(plain)->border, 0);
    HWND partial = list(WS_BORDER | LBS_NOINTEGRALHEIGHT, 102);
    EXPECT_EQ(height_of(partial), 102) << "its rows may show in part";
    MoveWindow(bordered, 2, 54, 70, 75, TRUE);
    // 75 less the border is 73, which holds 4 rows of 16, so the box ends up 66 high. Only the
    // height is cut, and the left edge stays where MoveWindow put it.
    EXPECT_EQ(height_of(bordered), 4 * 16 + 2) << "cut again when sized";
    EXPECT_EQ(platform::window_view(bordered)->rect.left, 2) << "in its place";
    MoveWindow(partial, 2, 54, 70, 75, TRUE);
    EXPECT_EQ(height_of(partial), 75);
}

// A drop-down list drops below its field, as high as the box's template
// height leaves, in whole rows, within the screen.
TEST_F(Controls, ADropDownListDropsBelowItsFieldInTheHeightItsBoxLeaves) {
    const RECT screen{0, 0, 1024, 768};
    // The list gets window_height less the field's height, cut to whole rows if `integral`, and
    // holds no more rows than entries but at least one. With 84 and a field of 22 that is 62, less
    // 2 for the border 60, so 4 rows of 14 and a height of 58. Below a field ending at 722 it
    // would reach 780, past the screen's 768, so it goes above, from 642 to 700. Sideways it is
    // shifted and keeps its width of 182.
    struct Case {
        const char* what;
        RECT field;
        int window_height, item_height, border, count;
        bool integral;
        RECT expected;
    } cases[] = {
        // The data settings' list: 84 high, a field of 22: 62 left, 60 inside
        // the frame, 4 rows of 14.
        {"below its field", {209, 208, 391, 230}, 84, 14, 1, 11, true, {209, 230, 391, 230 + 58}},
        {"its rows in part", {209, 208, 391, 230}, 84, 14, 1, 11, false, {209, 230, 391, 230 + 62}},
        {"no more rows than entries", {209, 208, 391, 230}, 84, 14, 1, 2, true, {209, 230, 391, 230 + 30}},
        {"an empty list keeps a row", {209, 208, 391, 230}, 84, 14, 1, 0, true, {209, 230, 391, 230 + 16}},
        {"a box no higher than its field: one row", {209, 208, 391, 230}, 22, 14, 1, 11, true,
         {209, 230, 391, 230 + 16}},
        {"no room below: above", {209, 700, 391, 722}, 84, 14, 1, 11, true, {209, 700 - 58, 391, 700}},
        {"less room above than below: below", {209, 40, 391, 62}, 300, 14, 1, 40, true, {209, 62, 391, 62 + 268}},
        {"past the screen's right: kept on it", {900, 208, 1082, 230}, 84, 14, 1, 11, true,
         {1024 - 182, 230, 1024, 230 + 58}},
        {"past its left", {-20, 208, 162, 230}, 84, 14, 1, 11, true, {0, 230, 182, 230 + 58}},
    };
    for (const Case& c : cases) {
        const RECT list = platform::combo_list_rect(c.field, c.window_height, c.item_height, c.border, c.count,
                                                    c.integral, screen);
        EXPECT_EQ(list.left, c.expected.left) << c.what;
        EXPECT_EQ(list.top, c.expected.top) << c.what;
        EXPECT_EQ(list.right, c.expected.right) << c.what;
        EXPECT_EQ(list.bottom, c.expected.bottom) << c.what;
    }
    HWND combo = Child("COMBOBOX", nullptr, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 3);
    HWND partial = Child("COMBOBOX", nullptr, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT, 4);
    // A combo box takes its row height from the font as a list box does, and its rows are kept
    // whole unless CBS_NOINTEGRALHEIGHT is given.
    EXPECT_EQ(platform::combo_box_view(combo)->item_height, 16);
    EXPECT_TRUE(platform::combo_box_view(combo)->integral);
    EXPECT_FALSE(platform::combo_box_view(partial)->integral);
}

// Tab is a dialog's key: in a window of the program's own, whose loop
// does no dialog keys, it moves no focus.
TEST_F(Controls, TabOutsideADialogMovesNoFocus) {
    HWND play = Child("BUTTON", "Play", WS_VISIBLE | WS_TABSTOP, 1);
    HWND stop = Child("BUTTON", "Stop", WS_VISIBLE | WS_TABSTOP, 2);
    ASSERT_TRUE(play && stop);
    SetFocus(play);
    EXPECT_FALSE(platform::press_key(play, platform::DialogKey::Tab));
    EXPECT_FALSE(platform::press_key(top, platform::DialogKey::ShiftTab));
    Pump();
    EXPECT_EQ(GetFocus(), play);
}

TEST_F(Controls, StaticTextKeepsItsAlignment) {
    struct Case {
        DWORD style;
        platform::TextAlign align;
    } cases[] = {{SS_LEFT, platform::TextAlign::Left},
                 {SS_CENTER, platform::TextAlign::Center},
                 {SS_RIGHT, platform::TextAlign::Right}};
    for (const Case& c : cases) {
        HWND label = Child("STATIC", "8000 Hz", WS_VISIBLE | c.style, 6);
        ASSERT_TRUE(platform::static_view(label));
        EXPECT_EQ(platform::static_view(label)->align, c.align) << "style " << c.style;
    }
    // The views double as a test of a window's kind: asked about a window of another class they
    // come back empty, so callers must check before they dereference.
    EXPECT_FALSE(platform::static_view(top));
    EXPECT_FALSE(platform::scroll_bar_view(top));
    EXPECT_FALSE(platform::button_view(top));
}

TEST_F(Controls, APathStaticGivesUpItsFrontAndKeepsItsWholeText) {
    // The ellipsis styles form one field of two bits and are not separate flags. 0xC000 contains
    // the bit of SS_PATHELLIPSIS, so testing that bit alone would take the word ellipsis for a
    // path; the whole field has to be compared. The alignment is read independently of it.
    struct Case {
        const char* what;
        DWORD style;
        platform::TextAlign align;
        platform::TextOverflow overflow;
    } cases[] = {
        {"a plain static", SS_LEFT, platform::TextAlign::Left, platform::TextOverflow::Clip},
        {"a path static", SS_LEFT | SS_PATHELLIPSIS, platform::TextAlign::Left,
         platform::TextOverflow::ElideFront},
        {"a centred path static", SS_CENTER | SS_PATHELLIPSIS, platform::TextAlign::Center,
         platform::TextOverflow::ElideFront},
        {"the end ellipsis, not the path's", SS_LEFT | 0x4000, platform::TextAlign::Left,
         platform::TextOverflow::Clip},
        {"the word ellipsis, not the path's", SS_LEFT | 0xC000, platform::TextAlign::Left,
         platform::TextOverflow::Clip},
    };
    const std::string path = "/home/someone/Music/recordings/2024/voices";
    for (const Case& c : cases) {
        HWND label = Child("STATIC", path.c_str(), WS_VISIBLE | c.style, 6);
        std::optional<platform::StaticView> view = platform::static_view(label);
        ASSERT_TRUE(view) << c.what;
        EXPECT_EQ(view->align, c.align) << c.what;
        EXPECT_EQ(view->overflow, c.overflow) << c.what;
        char text[64];
        // Eliding concerns just what is drawn. The window's text stays whole, so the program reads
        // back the full path of 42 bytes, which the buffer of 64 holds with its terminator.
        EXPECT_EQ(GetWindowText(label, text, sizeof text), static_cast<int>(path.size())) << c.what;
        EXPECT_EQ(text, path) << c.what;
    }
}

// The file dialog's directory is a path: where the user is shows at its end.
TEST_F(Controls, TheFileDialogsDirectoryIsAPathStatic) {
    // Stays null if no item has the identifier, and the assertion after the loop then ends the
    // test before the pointer is used.
    const DLGITEMTEMPLATE* directory = nullptr;
    for (UINT i = 0; i < OpenFileDialog.itemCount; ++i)
        if (OpenFileDialog.items[i].id == IDC_FILEDIR) directory = &OpenFileDialog.items[i];
    ASSERT_NE(directory, nullptr);
    // Made with the class and style from the template itself, so a change to the dialog's style
    // that loses the path ellipsis or the '&' is caught here.
    HWND label = Child(directory->className, "", directory->style, IDC_FILEDIR);
    ASSERT_TRUE(platform::static_view(label));
    EXPECT_EQ(platform::static_view(label)->overflow, platform::TextOverflow::ElideFront);
    EXPECT_FALSE(platform::static_view(label)->mnemonics) << "a directory's '&' is part of its name";
}

TEST_F(Controls, AStaticsAmpersandsMarkMnemonicsUnlessItHasNoPrefixes) {
    // With mnemonics a single '&' is removed and the character after it stays, while "&&" becomes
    // one '&'. In "Rock & Roll" the mark stands before a space, so both spaces remain and the
    // result has two in a row. Without mnemonics the text is shown as it is.
    struct Case {
        const char* text;
        bool mnemonics;
        const char* shown;
    } cases[] = {
        {"&Open", true, "Open"},           {"Rock && Roll", true, "Rock & Roll"},
        {"Rock & Roll", true, "Rock  Roll"}, {"trailing &", true, "trailing "},
        {"Rock & Roll", false, "Rock & Roll"}, {"&&", false, "&&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::shown_static_text(c.text, c.mnemonics), c.shown)
            << c.text << (c.mnemonics ? " with" : " without") << " mnemonics";
    EXPECT_TRUE(platform::static_view(Child("STATIC", "&Rate", WS_VISIBLE | SS_LEFT, 6))->mnemonics);
    EXPECT_FALSE(
        platform::static_view(Child("STATIC", "a&b", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7))->mnemonics);
}

// A static's lines, as Windows lays them out: the wrapping styles break at
// the last space that lets a line fit, a word wider than the control at
// its last character that fits; line breaks always end a line, except in
// SS_SIMPLE's one line.  Measured here at 10 pixels a character.
TEST_F(Controls, StaticTextBreaksIntoLinesAsItsStyleSays) {
    using platform::TextWrap;
    // Counts characters in UTF-8 by skipping continuation bytes, those whose top two bits are 10.
    // The two bytes C3 A9 thus measure 10 pixels and not 20, which lets the rows below tell a
    // break between characters from one between bytes.
    const platform::TextMeasure ten_a_character = [](std::string_view text) {
        int characters = 0;
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
        return 10 * characters;
    };
    // A row's width divided by 10 is the number of characters that fit. "a bb ccc dd e" at 50 has
    // room for 5: "a bb" is 4 and adding " ccc" would make 8, so the line ends there; "ccc dd"
    // would be 6, so "dd" moves down and joins "e". A line takes at least one character however
    // narrow the control is, since otherwise laying out would never advance.
    struct Case {
        const char* what;
        const char* text;
        TextWrap wrap;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"words that fit exactly stay on one line", "one two", TextWrap::Words, 70, {"one two"}},
        {"the break comes after the last word that fits", "one two three", TextWrap::Words, 70,
         {"one two", "three"}},
        {"every line as full as it can be", "a bb ccc dd e", TextWrap::Words, 50,
         {"a bb", "ccc", "dd e"}},
        {"the spaces at a break show on neither line", "one    two", TextWrap::Words, 50,
         {"one", "two"}},
        {"spaces before the text stay", "  a b", TextWrap::Words, 30, {"  a", "b"}},
        {"a word wider than the line breaks where it no longer fits", "abcdefghij",
         TextWrap::Words, 40, {"abcd", "efgh", "ij"}},
        {"a long word goes to a line of its own first", "ab abcdefgh", TextWrap::Words, 40,
         {"ab", "abcd", "efgh"}},
        {"a line narrower than one character still takes one", "abc", TextWrap::Words, 5,
         {"a", "b", "c"}},
        {"a break never splits a character", "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9",
         TextWrap::Words, 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},
        {"line breaks end lines: LF, CR LF and CR", "one\ntwo three\r\nfour\rfive",
         TextWrap::Words, 1000, {"one", "two three", "four", "five"}},
        {"each line between breaks wraps on its own", "one two\nthree four", TextWrap::Words, 50,
         {"one", "two", "three", "four"}},
        {"an empty line between breaks stays", "a\n\nb", TextWrap::Words, 100, {"a", "", "b"}},
        {"an empty text is one empty line", "", TextWrap::Words, 100, {""}},
        {"a control without width wraps nothing", "one two three", TextWrap::Words, 0,
         {"one two three"}},
        {"SS_LEFTNOWORDWRAP: too wide, still one line", "one two three", TextWrap::LineBreaks, 40,
         {"one two three"}},
        {"SS_LEFTNOWORDWRAP: its line breaks still break", "one two\nthree", TextWrap::LineBreaks,
         40, {"one two", "three"}},
        {"SS_SIMPLE: one line, too wide or not", "one two three", TextWrap::SingleLine, 40,
         {"one two three"}},
        {"SS_SIMPLE: line breaks leave no line", "one\r\ntwo\nthree", TextWrap::SingleLine, 40,
         {"onetwothree"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::static_text_lines(c.text, c.wrap, c.width, ten_a_character), c.lines)
            << c.what;
}

// The control lays its text out for its own width, with its style's rule,
// and again when it is resized; mnemonic marks are out before the text is
// measured.  Without a host that draws, a character is the default font's
// average width, 7 pixels.
TEST_F(Controls, AStaticShowsItsTextInLinesForItsWidth) {
    using platform::TextWrap;
    // At 7 pixels a character, 70 pixels hold 10. "Recorder and" would be 12, so "Recorder" stands
    // alone, while "and Player" and "for voices" are exactly 10 and just fit. Of the styles here
    // only SS_LEFT and SS_CENTER wrap at words, and adding the path ellipsis turns even SS_LEFT
    // into one line.
    struct Case {
        const char* what;
        DWORD style;
        TextWrap wrap;
        std::vector<std::string> lines;  // in 70 pixels, 10 characters
    } cases[] = {
        {"SS_LEFT", SS_LEFT, TextWrap::Words, {"Recorder", "and Player", "for voices"}},
        {"SS_CENTER", SS_CENTER, TextWrap::Words, {"Recorder", "and Player", "for voices"}},
        {"SS_RIGHT: a label of one line", SS_RIGHT, TextWrap::LineBreaks,
         {"Recorder and Player for voices"}},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP, TextWrap::LineBreaks,
         {"Recorder and Player for voices"}},
        {"SS_SIMPLE", SS_SIMPLE, TextWrap::SingleLine, {"Recorder and Player for voices"}},
        {"a path", SS_LEFT | SS_PATHELLIPSIS, TextWrap::LineBreaks,
         {"Recorder and Player for voices"}},
    };
    for (const Case& c : cases) {
        HWND label = Child("STATIC", "&Recorder and Player for voices", WS_VISIBLE | c.style, 6);
        // The lines depend on the control's width, so it is given one before the view is read.
        MoveWindow(label, 10, 10, 70, 60, TRUE);
        std::optional<platform::StaticView> view = platform::static_view(label);
        ASSERT_TRUE(view) << c.what;
        EXPECT_EQ(view->wrap, c.wrap) << c.what;
        EXPECT_EQ(view->lines, c.lines) << c.what;
        DestroyWindow(label);
    }
    HWND label = Child("STATIC", "Recorder and Player for voices", WS_VISIBLE | SS_CENTER, 6);
    MoveWindow(label, 10, 10, 140, 60, TRUE);
    // 140 pixels hold 20 characters: "Recorder and Player" is 19, and " for" would make it 23. At
    // 300 pixels the whole text, 30 characters or 210 pixels, fits on one line.
    EXPECT_EQ(platform::static_view(label)->lines,
              (std::vector<std::string>{"Recorder and Player", "for voices"}));
    MoveWindow(label, 10, 10, 300, 60, TRUE);
    EXPECT_EQ(platform::static_view(label)->lines,
              (std::vector<std::string>{"Recorder and Player for voices"}))
        << "wider, it lays the text out again";
    EXPECT_TRUE(platform::static_view(Child("STATIC", "VANTO", WS_VISIBLE | SS_ICON, 7))->lines.empty())
        << "an icon shows no text";
}

// What the user types into an edit box: the limit counts characters, not
// bytes; it bounds what the user puts in, never the rest of the text, and
// a longer text the program set stays.  A refused edit tells nothing.
TEST_F(Controls, AnEditBoxBoundsWhatTheUserPutsInInCharacters) {
    auto times = [](int n, const std::string& what) {
        std::string result;
        for (int i = 0; i < n; ++i) result += what;
        return result;
    };
    const std::string e_acute = "\xC3\xA9";
    constexpr std::size_t kEnd = std::string::npos;
    // `typed` is the whole text as the edit leaves it, and the caret marks the end of what was put
    // in, so all behind it is old text to keep. "abc" becoming "aXYZbc" with the caret at 4 means
    // XYZ was inserted; a limit of 5 has room for two more, giving "aXYbc". With "110250" over
    // "8000" the caret is at the end, so the shared final 0 is not taken for kept text and the
    // result is "11025", not "11020".
    struct Case {
        const char* what;
        const char* program_text;
        int limit;
        std::string typed;
        std::size_t caret;  // in bytes of `typed`
        std::string kept;
    } cases[] = {
        {"seven two-byte letters fit a box of ten", "", 10, times(7, e_acute), kEnd, times(7, e_acute)},
        {"twelve two-byte letters stop at ten", "", 10, times(12, e_acute), kEnd, times(10, e_acute)},
        {"a four-byte letter is one", "", 3, times(4, "\xF0\x9F\x8E\xB5"), kEnd,
         times(3, "\xF0\x9F\x8E\xB5")},
        {"a key in the middle of a full box is refused", "0123456789", 10, "01234x56789", 6, "0123456789"},
        {"a paste in the middle keeps what fits and all that follows", "abc", 5, "aXYZbc", 4, "aXYbc"},
        {"a paste over the whole text is cut at its end, whatever it shares with the old", "8000", 5,
         "110250", kEnd, "11025"},
        {"a deletion from the program's longer text keeps the rest", "12345678", 5, "1234578", 5,
         "1234578"},
        {"a key into the program's longer text is refused", "12345678", 5, "123456789", 9, "12345678"},
        {"a replacement in the program's longer text keeps its length at most", "12345678", 5,
         "1abcdef5678", 7, "1abc5678"},
        {"a letter among two-byte letters in a full box is refused", "\xC3\xA9\xC3\xA9\xC3\xA9", 3,
         e_acute + "x" + times(2, e_acute), 3, times(3, e_acute)},
    };
    // Raised before each use, so every edit box has its own identifier, and the expected message
    // below uses the same value.
    WORD id = 20;
    for (const Case& c : cases) {
        HWND edit = Child("EDIT", "", WS_VISIBLE, ++id);
        SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
        // Set after the limit on purpose: a text from the program may exceed it, as "12345678"
        // does with a limit of 5. The user may then delete, or replace characters by no more than
        // were removed: "234" gives way to "abc" out of "abcdef".
        SetWindowText(edit, c.program_text);
        // Clears whatever setting up the box queued, so that the spy below sees just the
        // notifications of the user's edit.
        Pump();
        platform::MessageSpy spy;
        // True even for an edit whose text is refused: the result says that the box took the
        // input, not that the text changed.
        EXPECT_TRUE(platform::type_text(edit, c.typed, c.caret)) << c.what;
        char text[64];
        GetWindowText(edit, text, sizeof text);
        EXPECT_EQ(text, c.kept) << c.what;
        // Lengths are reported in bytes although the limit counts characters: ten two-byte letters
        // fill a box of ten and give 20 here.
        EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(c.kept.size())) << c.what;
        Pump();
        std::vector<Msg> told;
        // EN_CHANGE is expected once if the kept text differs from the one before, even if it was
        // cut, and not at all if the edit left the text as it was.
        if (c.kept != c.program_text) told.push_back({top, WM_COMMAND, id, MAKELONG(edit, EN_CHANGE)});
        EXPECT_EQ(corvane_test::Logged(spy, {WM_COMMAND}), told) << c.what;
    }
}

// Registering a class under a built-in name must fail in whatever case it is written. Otherwise a
// program could replace the procedure that its own controls depend on.
TEST_F(Controls, TheSystemClassesCannotBeTakenByTheProgram) {
    WNDCLASS wc;
    wc.lpfnWndProc = corvane_test::ProbeProc;
    for (const char* name : {"BUTTON", "ScrollBar", "static"}) {
        wc.lpszClassName = name;
        EXPECT_FALSE(RegisterClass(&wc)) << name;
    }
    // They are there again after a reset.
    platform::reset_windows();
    EXPECT_NE(CreateWindow("BUTTON", "x", 0, 0, 0, 1, 1, 0, 0, 1, nullptr), 0);
}

// Reads back through GetWindowWord and GetParent what CreateWindow was given, with the identifier
// passed in the place of the menu argument.
TEST_F(Controls, ChildrenKeepTheirIdentifierInstanceAndText) {
    HWND record = CreateWindow("BUTTON", "Record", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, top, 3,
                               0x0A01, nullptr);
    EXPECT_EQ(GetWindowWord(record, GWW_ID), 3);
    EXPECT_EQ(GetWindowWord(record, GWW_HINSTANCE), 0x0A01);
    EXPECT_EQ(GetWindowWord(record, GWW_HWNDPARENT), top);
    EXPECT_EQ(GetParent(record), top);
    // Room for three characters and the terminator: "Record" is cut to "Rec", and the returned 3
    // counts what was copied, not the length of the whole text.
    char text[4];
    EXPECT_EQ(GetWindowText(record, text, sizeof text), 3);
    EXPECT_STREQ(text, "Rec");
    // A child needs its parent.
    EXPECT_EQ(CreateWindow("BUTTON", "x", WS_CHILD, 0, 0, 0, 0, 0x7777, 1, 1, nullptr), 0);
}

}  // namespace
