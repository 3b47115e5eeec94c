// The card as the desktop program installs it: the system's sound through
// SDL2, jumpered as BLASTER says.

#include <cstdlib>
#include <memory>
#include <utility>

#include "card/card.h"
#include "card/install.h"
#include "sdl_audio.h"

namespace card {

void install_system_card() {
    std::unique_ptr<AudioOutput> output = make_sdl_output();
    std::unique_ptr<AudioInput> input = make_sdl_input();
    start_sdl_audio_early();
    install_card(std::move(output), std::move(input), jumpers_from_blaster(std::getenv("BLASTER")));
}

}  // namespace card
