// Menus: made from templates, enabled and grayed by position or command,
// and shown by the host's menu bar.

#include "menus.h"

#include <map>

#include "platform/module.h"
#include "platform/window_view.h"
#include "window_events.h"
#include "window_manager.h"

namespace platform {
namespace {

// Keeps menus in one table keyed by handle, where a popup item holds the handle of another entry
// rather than the menu itself. A template is parsed into a tree of MenuItemSpec, and create_menu
// turns that tree into table entries; the Windows calls then look items up by position or command.
// Popups are freed with the menu that holds them, a top-level window's bar when the window ends,
// and the whole table on a reset. EnableMenuItem alters only the table, so DrawMenuBar must follow
// for the host to hear of the change.
struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT state = 0;
    HMENU popup = 0;
};

struct Menu {
    std::vector<MenuItem> items;
};

constexpr HMENU kFirstMenu = 0x3000;
constexpr std::size_t kMaxMenus = 0x1000;
// MF_END is left out: it closes a level of the template and is not part of an item's state.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP;

void forget_window_menu(HWND hwnd);
void reset_menus();

// The table, which hears of a window's end from its first use on.
std::map<HMENU, Menu>& menus() {
    static std::map<HMENU, Menu> table;
    static const WindowEventsListener listening{forget_window_menu, reset_menus};
    return table;
}

// The pointer stays good while other menus are added or erased, since map nodes do not move, but
// it dies with its own menu.
Menu* find_menu(HMENU menu) {
    auto it = menus().find(menu);
    return it == menus().end() ? nullptr : &it->second;
}

// Parses one level from `next`; leaves `next` after the level's MF_END.
bool parse_level(std::span<const MENUITEMTEMPLATE> items, std::size_t& next,
                 std::vector<MenuItemSpec>& out, int depth) {
    // A deeper nesting than any menu needs is a runaway template.
    if (depth > 8) return false;
    while (next < items.size()) {
        const MENUITEMTEMPLATE& item = items[next++];
        MenuItemSpec spec;
        spec.state = item.mtOption & kStateBits;
        if (!(item.mtOption & MF_SEPARATOR)) spec.text = item.mtString ? item.mtString : "";
        if (item.mtOption & MF_POPUP) {
            // The popup's items follow directly in the same array, so the inner call moves the
            // shared index past them.
            if (!parse_level(items, next, spec.popup, depth + 1) || spec.popup.empty())
                return false;
        } else {
            spec.id = item.mtID;
        }
        out.push_back(std::move(spec));
        // Tested after the popup is read, so a popup marked MF_END still takes its own items
        // first: with File (MF_POPUP | MF_END), Open, Exit (MF_END), the inner level closes at
        // Exit and the outer one right after.
        if (item.mtOption & MF_END) return true;
    }
    return false;
}

MenuItem* item_by_position(HMENU menu, UINT position) {
    Menu* m = find_menu(menu);
    return m && position < m->items.size() ? &m->items[position] : nullptr;
}

// The item with the identifier, searched through popups; also reports
// whether every popup on the way is enabled.
MenuItem* item_by_command(HMENU menu, UINT id, bool* path_enabled, int depth = 0) {
    Menu* m = find_menu(menu);
    if (!m || depth > 8) return nullptr;
    for (MenuItem& item : m->items) {
        if (item.popup) {
            bool inner = true;
            if (MenuItem* found = item_by_command(item.popup, id, &inner, depth + 1)) {
                // The found item's own state is not counted here; command_enabled adds it. One
                // grayed popup on the way makes the result false for the levels above it too.
                if (path_enabled)
                    *path_enabled = inner && !(item.state & (MF_GRAYED | MF_DISABLED));
                return found;
            }
        } else if (!(item.state & MF_SEPARATOR) && item.id == id) {
            if (path_enabled) *path_enabled = true;
            return &item;
        }
    }
    return nullptr;
}

MenuItem* find_item(HMENU menu, UINT item, UINT flags) {
    return (flags & MF_BYPOSITION) ? item_by_position(menu, item)
                                   : item_by_command(menu, item, nullptr);
}

// Frees a menu and its popups.
void destroy_menu_tree(HMENU menu) {
    Menu* m = find_menu(menu);
    if (!m) return;
    // The popup handles are copied first because the erase below frees the items that `m` points
    // to.
    std::vector<HMENU> popups;
    for (const MenuItem& item : m->items)
        if (item.popup) popups.push_back(item.popup);
    menus().erase(menu);
    for (HMENU popup : popups) destroy_menu_tree(popup);
}

// A top-level window's menu bar goes with it.
void forget_window_menu(HWND hwnd) {
    const Window* window = find_window(hwnd);
    // A child window's menu value is not treated as a menu, just as GetMenu gives 0 for it.
    if (window && !(window->style & WS_CHILD) && window->menu) destroy_menu_tree(window->menu);
}

void reset_menus() {
    menus().clear();
}

}  // namespace

std::optional<std::vector<MenuItemSpec>> parse_menu_template(
    std::span<const MENUITEMTEMPLATE> items) {
    std::vector<MenuItemSpec> out;
    std::size_t next = 0;
    if (!parse_level(items, next, out, 0) || next != items.size()) return std::nullopt;
    return out;
}

HMENU create_menu(const std::vector<MenuItemSpec>& items) {
    auto& table = menus();
    if (table.size() >= kMaxMenus) return 0;
    HMENU handle = kFirstMenu;
    while (table.contains(handle)) ++handle;
    // The empty entry reserves the handle before the popups are made: in an empty table the bar
    // takes 0x3000 and its first popup 0x3001.
    table[handle] = Menu{};
    std::vector<MenuItem> made;
    for (const MenuItemSpec& spec : items) {
        MenuItem item{spec.text, spec.id, spec.state, 0};
        if (!spec.popup.empty()) {
            item.popup = create_menu(spec.popup);
            if (!item.popup) {
                // The items are not attached to the entry yet, so this frees the entry alone, and
                // the popups already made are freed one by one.
                destroy_menu_tree(handle);
                for (const MenuItem& done : made)
                    if (done.popup) destroy_menu_tree(done.popup);
                return 0;
            }
        }
        made.push_back(std::move(item));
    }
    table[handle].items = std::move(made);
    return handle;
}

HMENU load_menu_resource(HINSTANCE instance, LPCSTR name) {
    const RESOURCEENTRY* resource = find_resource(instance, RT_MENU, name);
    if (!resource || !resource->data) return 0;
    auto items = parse_menu_template(
        std::span(static_cast<const MENUITEMTEMPLATE*>(resource->data), resource->count));
    return items ? create_menu(*items) : 0;
}

std::optional<bool> command_enabled(HMENU bar, UINT id) {
    bool path_enabled = true;
    MenuItem* item = item_by_command(bar, id, &path_enabled);
    if (!item) return std::nullopt;
    return path_enabled && !(item->state & (MF_GRAYED | MF_DISABLED));
}

std::vector<MenuItemView> menu_items(HMENU menu) {
    std::vector<MenuItemView> views;
    if (Menu* m = find_menu(menu))
        for (const MenuItem& item : m->items)
            views.push_back({item.text, item.id, item.state, item.popup});
    return views;
}

}  // namespace platform

HMENU GetMenu(HWND hWnd) {
    platform::Window* window = platform::find_window(hWnd);
    return window && !(window->style & WS_CHILD) ? window->menu : 0;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    if (nPos < 0) return 0;
    platform::MenuItem* item = platform::item_by_position(hMenu, static_cast<UINT>(nPos));
    return item ? item->popup : 0;
}

int GetMenuItemCount(HMENU hMenu) {
    platform::Menu* m = platform::find_menu(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

int EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    platform::MenuItem* item = platform::find_item(hMenu, uIDEnableItem, uEnable);
    if (!item) return -1;
    const UINT mask = MF_GRAYED | MF_DISABLED;
    int previous = static_cast<int>(item->state & mask);
    // The mask drops MF_BYPOSITION and keeps bits such as MF_CHECKED: MF_BYPOSITION | MF_GRAYED on
    // a checked item leaves it checked and grayed.
    item->state = (item->state & ~mask) | (uEnable & mask);
    return previous;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    platform::MenuItem* item = platform::find_item(hMenu, uId, uFlags);
    // This value has all its bits set, so callers must compare with it before testing flags.
    if (!item) return static_cast<UINT>(-1);
    return item->state;
}

void DrawMenuBar(HWND hWnd) {
    if (GetMenu(hWnd)) platform::notify_changed(hWnd, platform::WindowChange::Menu);
}
