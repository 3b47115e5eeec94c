// The virtual sound card as the desktop program's start-up installs it.
#pragma once

namespace card {

// Puts the card in the machine: installs its voice driver behind the
// driver file's real-mode escape, with the system's audio output and input
// (SDL2) as its devices.  Call once, on the main thread, before the program
// starts.
void install_system_card();

}  // namespace card
