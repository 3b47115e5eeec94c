// Writes the seed corpora of the fuzz targets: valid ".VOC" files with
// every block type and packing, ".SND" files, the same chains as card
// inputs with driver calls between periods, and names for the file name
// dialog.  Usage: make_seeds <directory>; makes voice_open/, card_chain/
// and file_dialog/ in it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/voc_blocks.h"

namespace {

using namespace voc;

void write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

struct Chain {
    const char* name;
    Bytes blocks;  // ending in the terminator
};

std::vector<Chain> chains() {
    const Bytes ramp = Ramp(200, 3);
    return {
        {"voice_8bit", Voice(131, 0, ramp) + Terminator()},
        {"voice_4bit", Voice(131, 1, ramp) + Terminator()},
        {"voice_3bit", Voice(131, 2, ramp) + Terminator()},
        {"voice_2bit", Voice(131, 3, ramp) + Terminator()},
        {"voice_continued", Voice(156, 0, ramp) + Continuation(Ramp(90, 40)) + Terminator()},
        {"silence", Voice(131, 0, Ramp(20)) + Silence(400, 131) + Voice(131, 0, Ramp(20, 9)) + Terminator()},
        {"marker_text", Marker(7) + Text("take one") + Voice(131, 0, ramp) + Terminator()},
        {"repeat_3", RepeatStart(3) + Voice(131, 0, Ramp(40)) + RepeatEnd() + Terminator()},
        {"repeat_endless", RepeatStart(0xFFFF) + Voice(131, 0, Ramp(40)) + RepeatEnd() + Terminator()},
        {"repeat_empty", RepeatStart(0xFFFF) + Marker(1) + RepeatEnd() + Terminator()},
        {"extended_stereo", Extended(0xD2F0, 0, true) + Voice(0, 0, ramp) + Terminator()},
        {"extended_mono", Extended(0xA0E0, 0, false) + Voice(0, 0, ramp) + Terminator()},
        {"type9_8bit", Type9(11025, 8, 1, 0, ramp) + Terminator()},
        {"type9_16bit_stereo", Type9(22050, 16, 2, 4, Ramp(256)) + Terminator()},
        {"type9_alaw", Type9(8000, 8, 1, 6, ramp) + Terminator()},
        {"type9_mulaw", Type9(8000, 8, 1, 7, ramp) + Terminator()},
        {"type9_adpcm", Type9(8000, 4, 1, 0x200, ramp) + Terminator()},
        {"no_terminator", Voice(131, 0, ramp)},
        {"rate_1000000", Voice(255, 0, Ramp(2000)) + Terminator()},
        {"type9_600hz", Type9(600, 8, 1, 0, ramp) + Terminator()},
        {"type9_1hz", Type9(1, 8, 1, 0, Ramp(4)) + Terminator()},
        {"type9_highest_rate", Type9(0xFFFFFFFF, 8, 1, 0, ramp) + Silence(0xFFFF, 0) + Terminator()},
        {"extended_highest_rate", Extended(0xFFFF, 0, false) + Voice(0, 0, ramp) + Terminator()},
    };
}

// Chains at the edges of one segment: a voice block and continuations of
// 1,024 samples (as ffmpeg writes) up to `bytes` in all, and a voice block
// that fills them, its length one byte past them.
Bytes continued_to(std::size_t bytes) {
    Bytes chain = Voice(131, 0, Ramp(1024));
    while (chain.size() + 2 * (4 + 1024) + 1 <= bytes)
        chain = chain + Continuation(Ramp(1024, static_cast<std::uint8_t>(chain.size())));
    Bytes last = Ramp(bytes - chain.size() - 4 - 1, 7);
    return chain + Continuation(last) + Terminator();
}
Bytes filled_to(std::size_t bytes) {
    Bytes chain = Voice(131, 0, Ramp(bytes - 6, 9));
    chain[1] = static_cast<std::uint8_t>(bytes - 4 + 1);
    chain[2] = static_cast<std::uint8_t>((bytes - 4 + 1) >> 8);
    chain[3] = static_cast<std::uint8_t>((bytes - 4 + 1) >> 16);
    return chain;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <directory>\n");
        return 2;
    }
    const std::filesystem::path top = argv[1];
    for (const char* target : {"voice_open", "card_chain", "file_dialog"})
        std::filesystem::create_directories(top / target);

    for (const Chain& chain : chains()) {
        // voice_open: byte 0 picks ".VOC".
        write(top / "voice_open" / (std::string(chain.name) + ".voc"), Bytes{1} + File(chain.blocks));
        // card_chain: a format, steps between periods, the chain.
        write(top / "card_chain" / (std::string(chain.name) + "_play"), Bytes{0, 1, 5} + chain.blocks);
        write(top / "card_chain" / (std::string(chain.name) + "_calls"),
              Bytes{2, 7, 0xC1, 0x02, 0x0B, 0x03, 0x40, 0x04, 0x00} + chain.blocks);
    }
    // ".SND": raw samples, a short one and an empty one, the largest and
    // one sample more.
    write(top / "voice_open" / "short.snd", Bytes{0} + Ramp(300));
    write(top / "voice_open" / "empty.snd", Bytes{0});
    write(top / "voice_open" / "largest.snd", Bytes{0} + Ramp(65503));
    write(top / "voice_open" / "too_large.snd", Bytes{0} + Ramp(65504));
    // ".VOC" files of 65,535 bytes, the largest, and of one byte more.
    for (std::size_t bytes : {std::size_t{65535}, std::size_t{65536}}) {
        const std::string size = std::to_string(bytes);
        write(top / "voice_open" / ("continued_" + size + ".voc"), Bytes{1} + File(continued_to(bytes - 26)));
        write(top / "voice_open" / ("filled_" + size + ".voc"), Bytes{1} + File(filled_to(bytes - 26)));
    }
    // Chains of a whole segment and of one byte less.
    for (std::size_t bytes : {std::size_t{65536}, std::size_t{65535}}) {
        const std::string size = std::to_string(bytes);
        write(top / "card_chain" / ("continued_" + size), Bytes{1, 1, 5} + continued_to(bytes));
        write(top / "card_chain" / ("filled_" + size), Bytes{3, 1, 5} + filled_to(bytes));
    }

    const char* names[] = {"take1.voc", "take1", "*.snd", "sub/", "sub/up/sub/up/", "here/here/*.voc",
                           "self.voc", "ping", "pipe.voc", "locked/", "locked/secret.voc", "deep/",
                           "dangling.voc", "\xff\xfe.voc", "/", "../", "new.voc", "\x01\x03\n\x01\x00"};
    int i = 0;
    for (const char* name : names) {
        const std::string text = name;
        write(top / "file_dialog" / ("open_" + std::to_string(i)), Bytes{1} + Bytes(text.begin(), text.end()));
        write(top / "file_dialog" / ("save_" + std::to_string(i)), Bytes{0} + Bytes(text.begin(), text.end()));
        ++i;
    }
    return 0;
}
