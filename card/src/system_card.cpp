// The card as the desktop program installs it: the system's sound through
// SDL2, jumpered as BLASTER says.

#include <cstdlib>

#include "card/card.h"
#include "card/install.h"
#include "sdl_audio.h"

namespace card {

void install_system_card() {
    install_card(make_sdl_output(), make_sdl_input(), jumpers_from_blaster(std::getenv("BLASTER")));
}

}  // namespace card
