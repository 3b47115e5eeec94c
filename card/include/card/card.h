// The virtual sound card as the desktop program's start-up installs it.
#pragma once

namespace card {

// Puts the card in the machine: installs its voice driver behind the
// driver file's real-mode escape, with the system's audio output and input
// (the sound server, through libpulse) as its devices, and connects to the
// server in the background.  Call
// once, on the main thread, as early as the program can: the first use of
// the card waits for what that start has not done yet.
void install_system_card();

}  // namespace card
