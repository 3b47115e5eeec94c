// The card in the machine: one voice driver behind the real-mode escape.

#include "card/install.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "card/driver_file.h"
#include "platform/realmode.h"
#include "voice_driver.h"

namespace card {
namespace {

// Made before the escape table is first used, so it is destroyed after it:
// at exit the driver closes its devices without touching the platform.
std::unique_ptr<VoiceDriver>& installed() {
    static std::unique_ptr<VoiceDriver> driver;
    return driver;
}

// A number of the whole token in the given base, or nothing.
bool parse_number(const std::string& text, int base, unsigned long limit, unsigned long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text.c_str(), &end, base);
    if (*end != 0 || parsed > limit || text[0] == '-' || text[0] == '+') return false;
    value = parsed;
    return true;
}

}  // namespace

Jumpers jumpers_from_blaster(const char* blaster) {
    Jumpers jumpers;
    if (!blaster) return jumpers;
    std::string text = blaster;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        std::size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        if (end > at) {
            char setting = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
            std::string value = text.substr(at + 1, end - at - 1);
            unsigned long number = 0;
            switch (setting) {
                case 'A':
                    if (parse_number(value, 16, 0xFFFF, number))
                        jumpers.io_address = static_cast<std::uint16_t>(number);
                    break;
                case 'I':
                    if (parse_number(value, 10, 15, number))
                        jumpers.irq = static_cast<std::uint8_t>(number);
                    break;
                case 'D':
                    if (parse_number(value, 10, 7, number))
                        jumpers.dma = static_cast<std::uint8_t>(number);
                    break;
                case 'T':
                    if (parse_number(value, 10, 255, number))
                        jumpers.type = static_cast<std::uint8_t>(number);
                    break;
                default:
                    break;  // H, P, M and the like: nothing this card has
            }
        }
        at = end;
    }
    return jumpers;
}

void install_card(std::unique_ptr<AudioOutput> output, std::unique_ptr<AudioInput> input,
                  Jumpers jumpers) {
    std::unique_ptr<VoiceDriver>& driver = installed();
    uninstall_card();
    driver = std::make_unique<VoiceDriver>(std::move(output), std::move(input), jumpers);
    platform::register_escape(
        driver_file::kEscapeNumber,
        [card = driver.get()](platform::RealModeRegisters& regs) { card->call(regs); });
}

void uninstall_card() {
    std::unique_ptr<VoiceDriver>& driver = installed();
    if (!driver) return;
    platform::unregister_escape(driver_file::kEscapeNumber);
    driver.reset();
}

bool card_installed() {
    return installed() != nullptr;
}

}  // namespace card
