// The published interface of the CT-VOICE voice driver: its function
// numbers (passed in BX) and the fixed places of its image.  The program
// that calls the driver and the card that answers for it both include
// this header, so a number means the same on both sides of the call.
#pragma once

#include <cstdint>

namespace ctvoice {

// Function numbers, in BX.
constexpr std::uint16_t kDriverVersion = 0;  // AX = version, major in the high byte
constexpr std::uint16_t kInitialise = 3;     // AX = 0 ok, 1 card, 2 I/O address, 3 IRQ;
                                             // DX = the window told of a failing card
constexpr std::uint16_t kSpeaker = 4;        // AX = 1 on, 0 off
constexpr std::uint16_t kOutputVoice = 6;    // ES:DI = the first voice data block
constexpr std::uint16_t kInputVoice = 7;     // AX = rate, DX:CX = capacity, ES:DI = block
constexpr std::uint16_t kStopVoice = 8;
constexpr std::uint16_t kTerminate = 9;
constexpr std::uint16_t kPauseVoice = 10;
constexpr std::uint16_t kContinueVoice = 11;

// What function 3 answers.
constexpr std::uint16_t kInitOk = 0;
constexpr std::uint16_t kInitCardFails = 1;
constexpr std::uint16_t kInitIoAddressFails = 2;
constexpr std::uint16_t kInitIrqFails = 3;

// What the card posts to the window function 3 named in DX (0: none) when
// a voice or a recording stops because its sound could not go on: no
// stream would begin, or the sound server went away under it.  WM_USER +
// 0x100; wParam and lParam are 0.  Posted from the card's own thread, as
// a real card's interrupt handler posts.
constexpr std::uint16_t kCardFailsMessage = 0x0500;

// Fixed places in the driver image, in bytes from its start.
constexpr std::uint16_t kIoAddressOffset = 48;    // word: the card's I/O base address
constexpr std::uint16_t kIrqOffset = 50;          // byte: the card's IRQ
constexpr std::uint16_t kInitWordOffset = 145;    // word: 0x7D10 before initialising again
constexpr std::uint16_t kInitByteOffset = 177;    // byte: 0 before initialising again
constexpr std::uint16_t kStatusWordOffset = 182;  // word: non-zero while voice runs
// An image must hold every field up to the status word.
constexpr std::uint16_t kMinimumImageBytes = 184;

constexpr std::uint16_t kInitWordValue = 0x7D10;
constexpr std::uint8_t kInitByteValue = 0;

}  // namespace ctvoice
