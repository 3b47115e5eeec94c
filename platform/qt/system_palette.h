// The application's colours: the program's system colours (GetSysColor)
// in every widget, whatever palette the desktop's theme hands Qt.  Main
// thread only.
#pragma once

#include <QPalette>

namespace platform {

// Qt's palette roles in the system colours, the disabled texts grey.
QPalette system_palette();

// Gives the application that palette; called once the application exists,
// before any widget is made.
void use_system_colours();

}  // namespace platform
