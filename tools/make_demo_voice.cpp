// Writes the demo voice "demo.voc" that the build places beside the
// program and an install beside the voice driver, so a new user has a
// voice to open and play: about three seconds at 10,000 Hz, 8-bit, made
// here from sines (no recording of anyone's).  Its blocks show what the
// card plays beyond a single voice block: a chime (the first block, which
// the window draws), a text block, a silence block, a short figure in a
// repeat block played three times, and a low closing note.  Under 64 KB,
// as the window program takes it whole.
//
// Usage: make_demo_voice OUT.voc

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double kRateHz = 10000;
constexpr std::uint8_t kTimeConstant = 156;  // 1,000,000 / (256 - 156) = 10,000 Hz
constexpr double kPi = 3.14159265358979323846;

void append(Bytes& to, const Bytes& from) {
    to.insert(to.end(), from.begin(), from.end());
}

Bytes block(std::uint8_t type, const Bytes& data) {
    const std::size_t length = data.size();
    Bytes out = {type, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length >> 16)};
    append(out, data);
    return out;
}

// A note of `seconds` at `hz` with a soft attack and an exponential decay,
// a touch of its octave for colour; unsigned 8-bit samples.
Bytes note(double hz, double seconds, double level) {
    Bytes samples;
    const int count = static_cast<int>(seconds * kRateHz);
    for (int i = 0; i < count; ++i) {
        const double t = i / kRateHz;
        const double attack = std::min(1.0, t / 0.01);
        const double envelope = attack * std::exp(-3.5 * t / seconds);
        const double wave = std::sin(2 * kPi * hz * t) + 0.25 * std::sin(4 * kPi * hz * t);
        const double value = 128 + 100 * level * envelope * wave / 1.25;
        samples.push_back(static_cast<std::uint8_t>(std::lround(std::fmin(255, std::fmax(0, value)))));
    }
    return samples;
}

Bytes voice(const Bytes& samples) {
    Bytes data = {kTimeConstant, 0};
    append(data, samples);
    return block(1, data);
}

Bytes word(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_voice OUT.voc\n");
        return 2;
    }
    // The header: version 1.10 and its check word.
    Bytes file(26);
    const std::string signature = "Creative Voice File\x1A";
    std::copy(signature.begin(), signature.end(), file.begin());
    file[20] = 26;
    file[22] = 0x0A, file[23] = 0x01;
    file[24] = 0x29, file[25] = 0x11;

    Bytes chime;
    for (double hz : {523.25, 659.26, 783.99}) append(chime, note(hz, 0.35, 0.9));
    append(file, voice(chime));
    const std::string text = "Corvane demo voice";
    Bytes text_data(text.begin(), text.end());
    text_data.push_back(0);
    append(file, block(5, text_data));
    // 0.4 s of silence: count + 1 samples at the time constant's rate.
    Bytes silence = word(3999);
    silence.push_back(kTimeConstant);
    append(file, block(3, silence));
    // A figure of two short notes, played three times (two repeats).
    append(file, block(6, word(2)));
    Bytes figure = note(880.0, 0.15, 0.8);
    append(figure, note(1318.51, 0.15, 0.8));
    append(file, voice(figure));
    append(file, block(7, {}));
    append(file, voice(note(261.63, 0.8, 0.9)));
    file.push_back(0);  // the terminator

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
