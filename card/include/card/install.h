// Putting the card in the machine with the devices of one's choice: the
// desktop program uses card::install_system_card (card/card.h); tests put
// in capturing devices (card/capturing_audio.h).
#pragma once

#include <cstdint>
#include <memory>

#include "card/audio_device.h"
#include "card/driver_file.h"

namespace card {

// The card's jumpers, as a DOS machine announced them in BLASTER.
struct Jumpers {
    // Where the built driver file expects the card.
    std::uint16_t io_address = driver_file::kIoAddress;
    std::uint8_t irq = driver_file::kIrq;
    std::uint8_t dma = 1;
    std::uint8_t type = 3;
};

// Reads BLASTER's usual form, "A220 I7 D1 T3" (address in hex, the others
// in decimal, in any order and case).  Settings it does not name, or names
// unreadably, keep their defaults; nullptr gives the defaults.
Jumpers jumpers_from_blaster(const char* blaster);

// Installs the card's voice driver behind the driver file's real-mode
// escape, with these devices and jumpers; a card installed before is
// removed first.  Either device may be null (no such device).  Main thread.
void install_card(std::unique_ptr<AudioOutput> output, std::unique_ptr<AudioInput> input,
                  Jumpers jumpers);
// Stops all voice activity, closes the devices and removes the escape.
void uninstall_card();
bool card_installed();

}  // namespace card
