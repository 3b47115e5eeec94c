// Screen readers' view of the host's windows (screen_reader.cpp).
#pragma once

namespace platform {

// Makes screen readers see each client area with its lines of text, after
// its controls; called once the application exists.
void install_screen_reader_support();

}  // namespace platform
