#include "voc_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace voc {
namespace {

using card::BlockReport;
using card::Piece;
using card::VoiceChain;

std::uint16_t word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint16_t word(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

const char* type_name(std::uint8_t type) {
    switch (type) {
        case 0:
            return "terminator";
        case 1:
            return "voice";
        case 2:
            return "continuation";
        case 3:
            return "silence";
        case 4:
            return "marker";
        case 5:
            return "text";
        case 6:
            return "repeat start";
        case 7:
            return "repeat end";
        case 8:
            return "extended";
        case 9:
            return "new format";
        default:
            return "unknown";
    }
}

std::string block_name(std::size_t offset, std::uint8_t type) {
    return "block at offset " + std::to_string(offset) + " (type " + std::to_string(type) + ", " +
           type_name(type) + ")";
}

// Text as it can be shown on a line: printable ASCII kept, the rest as \xNN.
std::string quoted(std::span<const std::uint8_t> data) {
    std::string text = "\"";
    for (std::uint8_t byte : data) {
        if (byte == 0) break;
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text + "\"";
}

std::string seconds(double value) {
    return number(value, 6) + " s";
}

std::string frames_text(std::uint32_t frames, std::uint8_t channels) {
    if (channels == 2) return std::to_string(frames) + " stereo frames";
    return std::to_string(frames) + " samples";
}

}  // namespace

std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        if (result.back() == '.') result.pop_back();
    }
    return result == "-0" ? "0" : result;
}

double max_sound_seconds_at(int rate_hz) {
    return 4294967296.0 / (4.0 * rate_hz);
}

VocFile read_voc_file(const std::string& path, double max_sound_seconds) {
    VocFile file;
    file.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.error = "cannot open it: " + std::string(std::strerror(errno));
        return file;
    }
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        file.error = "cannot read it: " + std::string(std::strerror(errno));
        return file;
    }
    const std::vector<std::uint8_t>& bytes = file.bytes;
    if (bytes.size() < kHeaderBytes) {
        file.error = "not a voice file: " + std::to_string(bytes.size()) +
                     " bytes, shorter than the 26-byte header";
        return file;
    }
    for (std::size_t i = 0; i < 19; ++i) {
        char c = static_cast<char>(bytes[i]);
        file.signature += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    file.data_offset = word(bytes, 20);
    file.version = word(bytes, 22);
    file.check_word = word(bytes, 24);
    // The window program checks the header by its check word alone, and so
    // does this: a file it opens is one this takes.
    if (file.check_word != check_word_for(file.version)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "bad header at offset 0: check word 0x%04X, where version 0x%04X needs 0x%04X",
                      file.check_word, file.version, check_word_for(file.version));
        file.error = text;
        return file;
    }
    if (file.data_offset > bytes.size()) {
        file.error = "bad header at offset 0: its first block at offset " +
                     std::to_string(file.data_offset) + " lies past the file's end (" +
                     std::to_string(bytes.size()) + " bytes)";
        return file;
    }

    card::BlockObserver keep = [&file](const BlockReport& report) {
        file.blocks.push_back(report);
        file.block_data.emplace_back(report.data.begin(), report.data.end());
    };
    file.chain = card::read_voice_chain(std::as_bytes(std::span(bytes)), file.data_offset, keep,
                                        max_sound_seconds);
    for (std::size_t i = 0; i < file.blocks.size(); ++i) file.blocks[i].data = file.block_data[i];
    const VoiceChain& chain = file.chain;
    switch (chain.end) {
        case VoiceChain::End::kTerminator:
            break;
        case VoiceChain::End::kMalformed: {
            std::string reason = chain.end_reason;
            // The room for sound is this program's, not the card's.
            if (reason == "more sound than the card holds")
                reason = "more than " + number(max_sound_seconds, 0) +
                         " s of sound, what a WAV file holds at the output rate";
            file.error = "bad " + block_name(chain.end_offset, bytes[chain.end_offset]) + ": " + reason;
            break;
        }
        case VoiceChain::End::kSegmentEnd:
            if (!file.blocks.empty() && file.blocks.back().cut) {
                const BlockReport& cut = file.blocks.back();
                file.error = "the " + block_name(cut.offset, cut.type) + " is cut off: it says " +
                             std::to_string(cut.length) + " bytes of data, the file holds " +
                             std::to_string(cut.inside);
            } else if (chain.end_offset < bytes.size()) {
                file.error = "the " + block_name(chain.end_offset, bytes[chain.end_offset]) +
                             " is cut off: the file ends inside its 4-byte header";
            } else {
                file.warnings.push_back("no terminator: the voice ends with the file, at offset " +
                                        std::to_string(chain.end_offset));
            }
            break;
    }
    return file;
}

bool has_endless_loop(const VoiceChain& chain) {
    for (const Piece& piece : chain.pieces)
        if (piece.kind == Piece::Kind::kRepeatStart && piece.repeats == card::kRepeatForever)
            return true;
    return false;
}

double played_seconds(const VoiceChain& chain) {
    // The card keeps one loop at a time: loops follow each other, never nest.
    double total = 0, body = 0;
    std::uint32_t passes = 0;
    bool in_loop = false;
    for (const Piece& piece : chain.pieces) {
        switch (piece.kind) {
            case Piece::Kind::kSound:
            case Piece::Kind::kSilence:
                (in_loop ? body : total) += piece.frames / piece.rate_hz;
                break;
            case Piece::Kind::kRepeatStart:
                in_loop = true;
                body = 0;
                passes = piece.repeats == card::kRepeatForever ? 1 : piece.repeats + 1u;
                break;
            case Piece::Kind::kRepeatEnd:
                total += body * passes;
                in_loop = false;
                break;
        }
    }
    return total;
}

std::vector<std::string> describe(const VocFile& file) {
    std::vector<std::string> lines;
    std::ostringstream header;
    header << file.path << ": voice file version " << (file.version >> 8) << "."
           << std::to_string((file.version & 0xFF) / 10) << (file.version & 0xFF) % 10 << ", "
           << file.bytes.size() << " bytes, blocks from offset " << file.data_offset
           << ", signature \"" << file.signature << "\"";
    lines.push_back(header.str());

    bool extended_pending = false;
    for (const BlockReport& block : file.blocks) {
        std::ostringstream line;
        line << "  offset " << block.offset << ": type " << int(block.type) << " ("
             << type_name(block.type) << "), " << block.length << " bytes";
        std::span<const std::uint8_t> data = block.data;
        auto sound = [&] {
            line << ", " << block.coding << ", " << frames_text(block.frames, block.channels) << ", "
                 << seconds(block.frames / block.rate_hz);
        };
        switch (block.type) {
            case 1:
                if (extended_pending)
                    line << ": rate, packing and channels from the extended block before it";
                else
                    line << ": time constant " << int(data[0]) << ", packing " << int(data[1]);
                line << ": " << number(block.rate_hz, 3) << " Hz";
                sound();
                extended_pending = false;
                break;
            case 2:
                if (block.rate_hz > 0) {
                    line << ": " << number(block.rate_hz, 3) << " Hz";
                    sound();
                }
                break;
            case 3:
                line << ": silence of " << block.frames << " samples, time constant " << int(data[2])
                     << ": " << number(block.rate_hz, 3) << " Hz, " << seconds(block.frames / block.rate_hz);
                break;
            case 4:
                if (data.size() >= 2) line << ": marker " << word(data, 0);
                break;
            case 5:
                line << ": " << quoted(data);
                break;
            case 6: {
                std::uint16_t count = word(data, 0);
                if (count == card::kRepeatForever)
                    line << ": count " << count << ", endless: repeats until stopped";
                else
                    line << ": count " << count << ", plays " << count + 1 << " times";
                break;
            }
            case 8:
                line << ": time constant " << word(data, 0) << ", packing " << int(data[2]) << ", "
                     << (block.channels == 2 ? "stereo" : "mono") << ": " << number(block.rate_hz, 3)
                     << " Hz a channel for the next voice block";
                extended_pending = true;
                break;
            case 9: {
                std::uint32_t rate = word(data, 0) | static_cast<std::uint32_t>(word(data, 2)) << 16;
                line << ": " << rate << " Hz, " << int(data[4]) << " bits, " << int(data[5])
                     << (data[5] == 1 ? " channel" : " channels");
                char format[16];
                std::snprintf(format, sizeof format, ", format 0x%04X", word(data, 6));
                line << format;
                if (block.rate_hz > 0) {
                    if (block.rate_hz != rate) line << ": plays at " << number(block.rate_hz, 3) << " Hz";
                    sound();
                }
                break;
            }
            default:
                break;
        }
        if (*block.note) line << "; " << block.note;
        lines.push_back(line.str());
    }
    if (file.chain.end == VoiceChain::End::kTerminator)
        lines.push_back("  offset " + std::to_string(file.chain.end_offset) + ": type 0 (terminator)");
    std::string played = "played: " + seconds(played_seconds(file.chain));
    if (has_endless_loop(file.chain)) played += ", its endless loop once (it repeats until stopped)";
    lines.push_back(played);
    return lines;
}

}  // namespace voc
