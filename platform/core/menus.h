// Menus of the window layer: a menu is a list of items, a popup item owns
// its own menu.  Main thread only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win16/resources.h"

namespace platform {

struct MenuItemSpec {
    std::string text;
    UINT id = 0;
    UINT state = 0;                   // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItemSpec> popup;  // the popup's items
};

// Parses a menu template (win16/resources.h).  Nothing when the template
// is malformed: a popup without items, a level without MF_END, or items
// after the last level ended.
std::optional<std::vector<MenuItemSpec>> parse_menu_template(
    std::span<const MENUITEMTEMPLATE> items);

// Makes a menu from parsed items; 0 when no handle is left.
HMENU create_menu(const std::vector<MenuItemSpec>& items);

// Loads the named menu resource of an instance as a new menu bar; 0 if none.
HMENU load_menu_resource(HINSTANCE instance, LPCSTR name);

// Whether choosing command `id` on the menu bar would go through: the item
// exists, is enabled, and so is every popup on the way to it.  Nothing
// when no item has that identifier.
std::optional<bool> command_enabled(HMENU bar, UINT id);

}  // namespace platform
