// The menu bar VANTO.

#include "resources/resources.h"

const MENUITEMTEMPLATE VantoMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, IDM_OPEN, "&Open"},
    {0, IDM_SAVE, "&Save"},
    {0, IDM_SAVEAS, "Save &As"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, IDM_EXIT, "&Exit"},

    {MF_POPUP, 0, "&Edit"},
    {0, IDM_UNDO, "&Undo"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_CUT, "Cu&t"},
    {0, IDM_COPY, "&Copy"},
    {MF_END, IDM_PASTE, "&Paste"},

    {MF_POPUP, 0, "&Settings"},
    {0, IDM_HARDWARE, "&Hardware"},
    {MF_END, IDM_DATAFILE, "&Data File"},

    // The last entry is a popup of its own, not a command.
    {MF_POPUP | MF_END, 0, "&About..."},
    {MF_END, IDM_ABOUT, "&About Corvane"},
};
const UINT VantoMenuItems = sizeof VantoMenu / sizeof VantoMenu[0];
