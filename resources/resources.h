// The program's resources: the menu and icon VANTO and the window class
// name, as a resource script would have bound them into the program.
#pragma once

#include <win16.h>

#include <span>

// The main window's class.
constexpr char szClassName[] = "Vanto";

// Control and menu identifiers.
constexpr WORD ID_PLAY = 1;
constexpr WORD ID_STOP = 2;
constexpr WORD ID_RECORD = 3;
constexpr WORD ID_PAUSE = 4;
constexpr WORD ID_SCROLL = 5;
constexpr WORD ID_RATE = 6;
constexpr WORD ID_START = 7;
constexpr WORD IDM_OPEN = 12;
constexpr WORD IDM_SAVE = 13;
constexpr WORD IDM_SAVEAS = 14;
constexpr WORD IDM_EXIT = 15;
constexpr WORD IDM_UNDO = 21;
constexpr WORD IDM_CUT = 22;
constexpr WORD IDM_COPY = 23;
constexpr WORD IDM_PASTE = 24;
constexpr WORD IDM_HARDWARE = 31;
constexpr WORD IDM_DATAFILE = 32;
constexpr WORD IDM_ABOUT = 41;

// The menu bar VANTO, as a menu template.
extern const MENUITEMTEMPLATE VantoMenu[];
extern const UINT VantoMenuItems;
// The icon VANTO: 32 x 32 pixels in 16 colours.
extern const ICONTEMPLATE VantoIcon;

// The resource table the loader hands to the platform.
std::span<const RESOURCEENTRY> ProgramResources();
