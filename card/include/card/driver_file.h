// The fixed places of the voice driver file "ct-voice.drv", shared by the
// tool that writes it and the card that runs it.  The layout and its
// reasons are documented beside the tool (tools/make_voice_driver.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ctvoice/ct_voice_interface.h"

namespace card::driver_file {

// The places the program relies on (the I/O address, the IRQ, the two
// initialisation fields, the status word) are the driver's published
// interface, in ctvoice/ct_voice_interface.h; these are the card's own.

// The real-mode escape the entry at offset 0 hands to the card's driver.
constexpr std::uint16_t kEscapeNumber = 0x7631;

constexpr std::size_t kEntryOffset = 0;    // FE 38 lo hi CB
constexpr std::size_t kVersionOffset = 8;  // word: what function 0 answers
// The file ends with the status word: an image shorter than this cannot
// be used as a driver.
constexpr std::size_t kFileBytes = ctvoice::kMinimumImageBytes;

constexpr std::uint16_t kVersion = 0x0100;  // 1.0, major in the high byte
constexpr std::uint16_t kIoAddress = 0x220;
constexpr std::uint8_t kIrq = 7;

}  // namespace card::driver_file
