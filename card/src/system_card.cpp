// The card as the desktop program installs it: the system's sound through
// the sound server's client library, jumpered as BLASTER says.

#include <cstdlib>
#include <memory>
#include <utility>

#include "card/card.h"
#include "card/install.h"
#include "card/stream_player.h"
#include "pulse_devices.h"

namespace card {

std::unique_ptr<AudioOutput> make_system_output() {
    return make_pulse_output();
}

void install_system_card() {
    std::unique_ptr<AudioOutput> output = make_pulse_output();
    std::unique_ptr<AudioInput> input = make_pulse_input();
    start_pulse_early();
    install_card(std::move(output), std::move(input), jumpers_from_blaster(std::getenv("BLASTER")));
}

}  // namespace card
