// A build without SDL: the card is in the machine but finds no audio
// devices, so initialising it answers "voice card fails".

#include <cstdlib>

#include "card/card.h"
#include "card/install.h"

namespace card {

void install_system_card() {
    install_card(nullptr, nullptr, jumpers_from_blaster(std::getenv("BLASTER")));
}

}  // namespace card
