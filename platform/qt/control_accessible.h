// Buttons, scroll bars and drop-down lists to a screen reader
// (control_accessible.cpp): their role, name, check and value the core's,
// their actions the user's input to the core.  Main thread only.
#pragma once

namespace platform {

// Called once the application exists.
void install_control_accessibility();

}  // namespace platform
