// Writes the voice driver file "ct-voice.drv" at build time.
//
// Layout of ct-voice.drv (184 bytes, little-endian).  The file is data the
// user may patch and save again (the hardware settings dialog writes the
// I/O address and IRQ into it), so every field the program or the card
// reads sits at a fixed offset:
//
//   offset  bytes  value    meaning
//   0       5      FE 38 31 76 CB
//                           the real-mode entry: the escape FE 38 with the
//                           card's escape number (0x7631, low byte first),
//                           which hands the DPMI call to the card's native
//                           voice driver, then a far return (CB)
//   5       3      0        unused
//   8       2      0x0100   the driver's version, answered by function 0
//                           (major 1 in the high byte, minor 0 in the low)
//   10      38     0        unused
//   48      2      0x0220   the card's I/O base address; function 3 answers
//                           2 when it is not the card's jumpered address
//   50      1      7        the card's IRQ; function 3 answers 3 when it is
//                           not the card's jumpered IRQ
//   51      94     0        unused
//   145     2      0x7D10   initialisation field: the program writes
//                           0x7D10 here before it initialises the card again
//   147     30     0        unused
//   177     1      0        initialisation field: the program writes 0
//                           here before it initialises the card again
//   178     4      0        unused
//   182     2      0        the status word: non-zero while the card plays,
//                           holds a paused voice or records, 0 otherwise;
//                           the card keeps it in the loaded image
//
// The card reads neither initialisation field; they are there because the
// program writes them.  A file shorter than 184 bytes is no driver.
//
// Usage: make_voice_driver OUTPUT

#include <cstdint>
#include <cstdio>
#include <vector>

#include "card/driver_file.h"
#include "platform/realmode.h"

namespace {

using namespace card::driver_file;

void put_word(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value) {
    file[offset] = static_cast<std::uint8_t>(value & 0xFF);
    file[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> driver_file_bytes() {
    std::vector<std::uint8_t> file(kFileBytes, 0);
    file[kEntryOffset + 0] = platform::kEscapeOpcode[0];
    file[kEntryOffset + 1] = platform::kEscapeOpcode[1];
    put_word(file, kEntryOffset + 2, kEscapeNumber);
    file[kEntryOffset + 4] = platform::kFarReturn;
    put_word(file, kVersionOffset, kVersion);
    put_word(file, ctvoice::kIoAddressOffset, kIoAddress);
    file[ctvoice::kIrqOffset] = kIrq;
    put_word(file, ctvoice::kInitWordOffset, ctvoice::kInitWordValue);
    file[ctvoice::kInitByteOffset] = ctvoice::kInitByteValue;
    put_word(file, ctvoice::kStatusWordOffset, 0);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> file = driver_file_bytes();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: could not write the driver file\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
