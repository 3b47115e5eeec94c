// The fixed places of the voice driver file "ct-voice.drv", shared by the
// tool that writes it and the card that runs it.  The layout and its
// reasons are documented beside the tool (tools/make_voice_driver.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace card::driver_file {

// The real-mode escape the entry at offset 0 hands to the card's driver.
constexpr std::uint16_t kEscapeNumber = 0x7631;

constexpr std::size_t kEntryOffset = 0;         // FE 38 lo hi CB
constexpr std::size_t kVersionOffset = 8;       // word: what function 0 answers
constexpr std::size_t kIoAddressOffset = 48;    // word: the card's I/O base address
constexpr std::size_t kIrqOffset = 50;          // byte: the card's IRQ
constexpr std::size_t kInitWordOffset = 145;    // word: initialisation field
constexpr std::size_t kInitByteOffset = 177;    // byte: initialisation field
constexpr std::size_t kStatusWordOffset = 182;  // word: non-zero while voice runs
// The file ends with the status word: an image shorter than this cannot
// be used as a driver.
constexpr std::size_t kFileBytes = 184;

constexpr std::uint16_t kVersion = 0x0100;  // 1.0, major in the high byte
constexpr std::uint16_t kIoAddress = 0x220;
constexpr std::uint8_t kIrq = 7;
constexpr std::uint16_t kInitWord = 0x7D10;
constexpr std::uint8_t kInitByte = 0;

}  // namespace card::driver_file
