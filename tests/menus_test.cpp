// Menus: templates parsed into menus, menus of a window class loaded from
// the module's resources, enabling by position and by command, and the
// user's choices refused where an item or its popup is grayed.

#include "menus.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/module.h"
#include "window_fixture.h"

namespace {

using corvane_test::Msg;

// Takes one two-popup template through two routes: straight into the parser, and through a
// module's resource table into the menu of a window class. In the table the entries after a popup
// are its items, up to the one marked MF_END; "&Help" carries the mark itself because it ends the
// bar. The fixture creates, shows and pumps a window, and its tests then read, gray and choose
// items through that window's menu. The ids 12, 15 and 41 and the bar positions 0 and 1 in the
// expectations come from this table, so change them together.
constexpr MENUITEMTEMPLATE kTwoPopups[] = {
    {MF_POPUP, 0, "&File"},          {0, 12, "&Open"},
    {MF_SEPARATOR, 0, nullptr},      {MF_END, 15, "&Exit"},
    {MF_POPUP | MF_END, 0, "&Help"}, {MF_GRAYED | MF_END, 41, "&About"},
};

// The 6 counts every entry of kTwoPopups, nested ones included: two popups, three items under the
// first and one under the second. It has to follow the table.
constexpr RESOURCEENTRY kResources[] = {
    {RT_MENU, "Probe", kTwoPopups, 6},
};

TEST(MenuTemplates, ParseIntoNestedItems) {
    auto menu = platform::parse_menu_template(kTwoPopups);
    // Fatal on failure, because the lines below dereference the result and index into it.
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->size(), 2u);
    EXPECT_EQ((*menu)[0].text, "&File");
    ASSERT_EQ((*menu)[0].popup.size(), 3u);
    EXPECT_EQ((*menu)[0].popup[0].id, 12);
    EXPECT_TRUE((*menu)[0].popup[1].state & MF_SEPARATOR);
    // The null text of the separator arrives as an empty string, so readers of the items need no
    // null check.
    EXPECT_EQ((*menu)[0].popup[1].text, "");
    EXPECT_EQ((*menu)[0].popup[2].text, "&Exit");
    EXPECT_EQ((*menu)[1].popup[0].state & MF_GRAYED, MF_GRAYED);
}

TEST(MenuTemplates, MalformedTemplatesAreRefused) {
    // Each table breaks the nesting in one way. In the fourth, the mark on "a" ends the bar, and
    // "b" then opens the popup of "a" without ever ending it.
    struct Case {
        const char* what;
        std::vector<MENUITEMTEMPLATE> items;
    } cases[] = {
        {"empty", {}},
        {"no end mark", {{0, 1, "a"}, {0, 2, "b"}}},
        {"a popup without items", {{MF_POPUP | MF_END, 0, "a"}}},
        {"a popup whose level does not end", {{MF_POPUP | MF_END, 0, "a"}, {0, 1, "b"}}},
        {"items after the end", {{MF_END, 1, "a"}, {0, 2, "b"}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(platform::parse_menu_template(c.items)) << c.what;
    // Every popup here is the last of its level and the leaf ends the innermost one, so the marks
    // are all in order and only the depth of 20 popups can cause the refusal.
    std::vector<MENUITEMTEMPLATE> deep;
    for (int i = 0; i < 20; ++i) deep.push_back({MF_POPUP | MF_END, 0, "deeper"});
    deep.push_back({MF_END, 1, "leaf"});
    EXPECT_FALSE(platform::parse_menu_template(deep)) << "nested deeper than any menu";
}

// Sets up its own window in place of the base class's, since the window class needs a module
// handle and a menu name. The host, the clock and `top` are the inherited ones.
class Menus : public corvane_test::WindowFixture {
  protected:
    void SetUp() override {
        // Every test registers "WithMenu" anew, and a class name can be registered only once, so
        // what the test before left has to go first.
        platform::reset_windows();
        platform::set_clock(&clock);
        instance = platform::load_module(kResources);
        WNDCLASS wc;
        wc.lpfnWndProc = corvane_test::ProbeProc;
        wc.hInstance = instance;
        wc.lpszMenuName = "PROBE";  // names match without regard to case
        wc.lpszClassName = "WithMenu";
        ASSERT_TRUE(RegisterClass(&wc));
        top = CreateWindow("WithMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, instance,
                           nullptr);
        ShowWindow(top, SW_SHOWNORMAL);
        Pump();
    }
    HINSTANCE instance = 0;
};

TEST_F(Menus, TheClassMenuComesFromTheModulesResources) {
    HMENU bar = GetMenu(top);
    ASSERT_NE(bar, 0);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    auto items = platform::menu_items(bar);
    EXPECT_EQ(items[0].text, "&File");
    // An item's popup field holds the same handle that GetSubMenu answers, so either way leads to
    // one and the same popup.
    EXPECT_EQ(items[0].popup, GetSubMenu(bar, 0));
    auto file = platform::menu_items(GetSubMenu(bar, 0));
    ASSERT_EQ(file.size(), 3u);
    EXPECT_TRUE(file[1].separator());
    // The bar has positions 0 and 1 only; past either end the answer is 0.
    EXPECT_EQ(GetSubMenu(bar, 2), 0);
    EXPECT_EQ(GetSubMenu(bar, -1), 0);
    EXPECT_EQ(platform::find_resource(instance, RT_MENU, "nothing"), nullptr);
    // "Probe" exists, but as a menu: a resource is found only when its type and its name both
    // match.
    EXPECT_EQ(platform::find_resource(instance, RT_ICON, "Probe"), nullptr);
}

TEST_F(Menus, EnablingByPositionReportsThePreviousState) {
    HMENU bar = GetMenu(top);
    // The answer is the state before the call, so graying twice gives MF_ENABLED first and
    // MF_GRAYED the second time.
    EXPECT_EQ(EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 0, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    // A missing item answers -1, which is distinct from both earlier states a caller may be
    // testing for.
    EXPECT_EQ(EnableMenuItem(bar, 5, MF_BYPOSITION | MF_GRAYED), -1);
    // By command, the search goes into the popups.
    EXPECT_EQ(EnableMenuItem(bar, 41, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 99, MF_BYCOMMAND | MF_ENABLED), -1);
}

TEST_F(Menus, TheMenuBarShowsItsChangesWhenRedrawn) {
    host.clear_changes();
    EnableMenuItem(GetMenu(top), 0, MF_BYPOSITION | MF_GRAYED);
    // Graying alone tells the host nothing. Code that changes the bar has to call DrawMenuBar for
    // the change to show.
    EXPECT_TRUE(host.changes().empty());
    DrawMenuBar(top);
    ASSERT_EQ(host.changes().size(), 1u);
    EXPECT_EQ(host.changes()[0].first, top);
    EXPECT_TRUE(host.changes()[0].second & platform::WindowChange::Menu);
}

TEST_F(Menus, ChoosingAnItemSendsItsCommandUnlessItOrItsPopupIsGrayed) {
    HMENU bar = GetMenu(top);
    platform::MessageSpy spy;
    EXPECT_TRUE(platform::choose_menu_item(top, 12));
    EXPECT_FALSE(platform::choose_menu_item(top, 41)) << "the item is grayed";
    EXPECT_FALSE(platform::choose_menu_item(top, 77)) << "no such item";
    EXPECT_FALSE(platform::choose_menu_item(top, 0)) << "a separator is no command";
    EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED);
    // Item 15 itself is still enabled; the refusal comes from the gray popup above it, and
    // enabling that popup brings the item back.
    EXPECT_FALSE(platform::choose_menu_item(top, 15)) << "its popup is grayed";
    EnableMenuItem(bar, 0, MF_BYPOSITION | MF_ENABLED);
    EXPECT_TRUE(platform::choose_menu_item(top, 15));
    Pump();
    // Only the two accepted choices left a WM_COMMAND, with the item's id in wParam; the four
    // refused ones sent nothing.
    EXPECT_MESSAGES((std::vector<Msg>{{top, WM_COMMAND, 12, 0}, {top, WM_COMMAND, 15, 0}}),
                    corvane_test::Logged(spy, {WM_COMMAND}));
}

TEST_F(Menus, AMenuGoesWithItsWindow) {
    HMENU bar = GetMenu(top);
    // Both handles are fetched while the window lives, as they could not be asked of it
    // afterwards. The popup has to die with the bar, not just the bar itself.
    HMENU file = GetSubMenu(bar, 0);
    DestroyWindow(top);
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_EQ(GetMenuItemCount(file), -1);
}

TEST_F(Menus, IconsAndCursorsByName) {
    // A picture of one pixel in XPM form: width, height, colours and characters per pixel, then
    // the colour, then the single row.
    static const char* const picture[] = {"1 1 1 1", ". c #FFFFFF", "."};
    static const ICONTEMPLATE icon{picture};
    static const RESOURCEENTRY resources[] = {{RT_ICON, "Picture", &icon, 1}};
    HINSTANCE module = platform::load_module(resources);
    HICON handle = LoadIcon(module, "picture");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(LoadIcon(module, "PICTURE"), handle) << "the same icon, the same handle";
    // Compares addresses, not contents: the icon refers to this very array, so a picture has to
    // live as long as its handle is used, hence the statics.
    EXPECT_EQ(platform::icon_picture(handle), picture);
    EXPECT_EQ(LoadIcon(module, "other"), 0);
    EXPECT_EQ(platform::icon_picture(0), nullptr);
    EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
}

}  // namespace
