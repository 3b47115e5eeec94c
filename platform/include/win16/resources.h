// Resources as data: what a resource compiler would have bound into the
// program.  A module (platform/module.h) is a table of them; the window
// layer finds menus and icons there by type and name.
#pragma once

#include "win16/types.h"
#include "win16/user.h"

constexpr UINT RT_ICON = 3;
constexpr UINT RT_MENU = 4;
constexpr UINT RT_DIALOG = 5;

// One item of a menu template, laid out as a resource compiler lays menus
// out: the items of a level in order; an MF_POPUP item has no identifier
// and is followed by the items of its own level; MF_END marks the last item
// of a level.  A separator is an MF_SEPARATOR item without text.
struct MENUITEMTEMPLATE {
    UINT mtOption = 0;
    UINT mtID = 0;
    LPCSTR mtString = nullptr;
};

// An icon: a picture in the X PixMap format (the lines of an XPM file).
struct ICONTEMPLATE {
    const char* const* xpm = nullptr;
};

// An entry of a module's resource table.  `data` points to `count` records
// of the type's template (MENUITEMTEMPLATE, ICONTEMPLATE, ...).
struct RESOURCEENTRY {
    UINT type = 0;
    LPCSTR name = nullptr;
    const void* data = nullptr;
    UINT count = 0;
};
