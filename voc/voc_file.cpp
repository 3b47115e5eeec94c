/*
 * Turns a voice file's header, and what the card's walk reports of its blocks, into text and a
 * playing time. read_header fills the VocHeader that describe_header prints. describe_block must
 * then be called for the blocks in file order, because its extended_pending flag passes from a
 * type 8 block to the next type 1. The listing's last lines and end_note draw on the finished
 * VoiceChain, whose pieces give the length and whose end says why the walk stopped. No state is
 * kept here between calls: the flag and the header belong to the caller.
 */
#include "voc_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace voc {
namespace {

using card::BlockReport;
using card::Piece;
using card::VoiceChain;

// Low byte first: 0x0A then 0x01 gives 0x010A. The index is not checked, so at + 1 must lie inside
// data.
std::uint16_t word(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

// Text as it can be shown on a line: printable ASCII kept, the rest as \xNN.
std::string quoted(std::span<const std::uint8_t> data) {
    std::string text = "\"";
    for (std::uint8_t byte : data) {
        // A zero ends the text, so bytes after it in the block are not shown.
        if (byte == 0) break;
        // Escaped so that a quote in the text cannot pass for the closing one, nor a backslash for
        // the start of a \xNN.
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

std::string frames_text(std::uint64_t frames, std::uint8_t channels) {
    if (channels == 2) return std::to_string(frames) + " stereo frames";
    return std::to_string(frames) + " samples";
}

}  // namespace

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

// Prints a fixed number of places, then trims: 8000 with 3 decimals goes "8000.000", "8000.",
// "8000".
std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    // Without a point the zeros belong to the whole number: trimming "8000" printed with 0
    // decimals would leave "8".
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        if (result.back() == '.') result.pop_back();
    }
    // A tiny negative value rounds to "-0.000" and is trimmed to "-0".
    return result == "-0" ? "0" : result;
}

// The signature is appended to, so header must come in fresh. A file that is too short leaves it
// untouched; the later failures return with its fields already filled.
std::optional<std::string> read_header(const card::ByteSource& source, VocHeader& header) {
    std::uint8_t bytes[kHeaderBytes];
    const std::size_t got = source.read_at(0, bytes);
    if (got < kHeaderBytes)
        return "not a voice file: " + std::to_string(got) + " bytes, shorter than the 26-byte header";
    for (std::size_t i = 0; i < 19; ++i) {
        char c = static_cast<char>(bytes[i]);
        // Bytes from 0x80 up become '?' whether char is signed (they are below 0x20) or unsigned
        // (they are above 0x7E).
        header.signature += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    std::span<const std::uint8_t> view(bytes);
    header.data_offset = word(view, 20);
    header.version = word(view, 22);
    header.check_word = word(view, 24);
    // The window program checks the header by its check word alone, and so
    // does this: a file it opens is one this takes.
    if (header.check_word != check_word_for(header.version)) {
        char text[160];
        std::snprintf(text, sizeof text, "bad header at offset 0: check word 0x%04X, where version 0x%04X needs 0x%04X",
                      header.check_word, header.version, check_word_for(header.version));
        return std::string(text);
    }
    // An offset equal to the size passes: that file has a header and no blocks.
    if (header.data_offset > source.size())
        return "bad header at offset 0: its first block at offset " + std::to_string(header.data_offset) +
               " lies past the file's end (" + std::to_string(source.size()) + " bytes)";
    return std::nullopt;
}

std::string describe_header(const std::string& name, const VocHeader& header, std::uint64_t size) {
    std::ostringstream line;
    // The high byte is the major version, the low byte the minor in at least two decimal digits:
    // 0x010A shows as 1.10, 0x0105 as 1.05.
    line << name << ": voice file version " << (header.version >> 8) << "."
         << std::to_string((header.version & 0xFF) / 10) << (header.version & 0xFF) % 10 << ", " << size
         << " bytes, blocks from offset " << header.data_offset << ", signature \"" << header.signature << "\"";
    return line.str();
}

// The fixed fields are read from block.data without a size test, so the report must hold at least
// 2 bytes for types 1 and 6, 3 for types 3 and 8, and 8 for type 9.
std::string describe_block(const BlockReport& block, bool& extended_pending) {
    std::ostringstream line;
    line << "  offset " << block.offset << ": type " << int(block.type) << " (" << type_name(block.type) << "), "
         << block.length << " bytes";
    std::span<const std::uint8_t> data = block.data;
    // Divides by rate_hz, so types 2 and 9 call it only when the report gives a rate above 0.
    auto sound = [&] {
        line << ", " << block.coding << ", " << frames_text(block.frames, block.channels) << ", "
             << seconds(static_cast<double>(block.frames) / block.rate_hz);
    };
    switch (block.type) {
        case 1:
            // After a type 8 block the voice block's own two bytes do not set its sound, so they
            // are not printed.
            if (extended_pending)
                line << ": rate, packing and channels from the extended block before it";
            else
                line << ": time constant " << int(data[0]) << ", packing " << int(data[1]);
            line << ": " << number(block.rate_hz, 3) << " Hz";
            sound();
            // One extended block serves one voice block; left set, the flag would hide the next
            // one's own values.
            extended_pending = false;
            break;
        case 2:
            if (block.rate_hz > 0) {
                line << ": " << number(block.rate_hz, 3) << " Hz";
                sound();
            }
            break;
        case 3:
            line << ": silence of " << block.frames << " samples, time constant " << int(data[2]) << ": "
                 << number(block.rate_hz, 3) << " Hz, " << seconds(static_cast<double>(block.frames) / block.rate_hz);
            break;
        case 4:
            if (data.size() >= 2) line << ": marker " << word(data, 0);
            break;
        case 5:
            line << ": " << quoted(data);
            // inside counts the bytes the file holds, data the ones reported. The remark is due
            // only when data is the shorter and no zero in it already ended the text.
            if (block.inside > data.size() && std::memchr(data.data(), 0, data.size()) == nullptr)
                line << " (its first " << data.size() << " bytes)";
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
            // The high word is widened to unsigned before the shift; as a promoted int, 0x8000 or
            // more would reach the sign bit.
            std::uint32_t rate = word(data, 0) | static_cast<std::uint32_t>(word(data, 2)) << 16;
            line << ": " << rate << " Hz, " << int(data[4]) << " bits, " << int(data[5])
                 << (data[5] == 1 ? " channel" : " channels");
            char format[16];
            std::snprintf(format, sizeof format, ", format 0x%04X", word(data, 6));
            line << format;
            if (block.rate_hz > 0) {
                // The block's stated rate can differ from the one it plays at; the length that
                // follows uses the latter.
                if (block.rate_hz != rate) line << ": plays at " << number(block.rate_hz, 3) << " Hz";
                sound();
            }
            break;
        }
        default:
            break;
    }
    // note must point to a string, an empty one when there is nothing to say.
    if (*block.note) line << "; " << block.note;
    return line.str();
}

std::string describe_end(const VoiceChain& chain) {
    if (chain.end != VoiceChain::End::kTerminator) return "";
    return "  offset " + std::to_string(chain.end_offset) + ": type 0 (terminator)";
}

std::string played_line(const VoiceChain& chain) {
    std::string played = "played: " + seconds(played_seconds(chain));
    if (has_endless_loop(chain)) played += ", its endless loop once (it repeats until stopped)";
    return played;
}

EndNote end_note(const VoiceChain& chain, const card::ByteSource& source, const std::optional<BlockReport>& last) {
    EndNote note;
    auto type_at = [&](std::size_t offset) {
        std::uint8_t type = 0;
        source.read_at(offset, std::span(&type, 1));
        return type;
    };
    switch (chain.end) {
        case VoiceChain::End::kTerminator:
            break;
        case VoiceChain::End::kMalformed:
            note.kind = EndNote::Kind::kBadBlock;
            note.text = "bad " + block_name(chain.end_offset, type_at(chain.end_offset)) + ": " + chain.end_reason;
            break;
        // The order matters: a last block known to be cut gives exact byte counts, a reason from
        // the walk comes next, and only with neither did the blocks simply run out at the file's
        // end.
        case VoiceChain::End::kSegmentEnd:
            if (last && last->cut) {
                note.kind = EndNote::Kind::kBadBlock;
                note.text = "the " + block_name(last->offset, last->type) + " is cut off: it says " +
                            std::to_string(last->length) + " bytes of data, the file holds " +
                            std::to_string(last->inside);
            } else if (!chain.end_reason.empty()) {
                note.kind = EndNote::Kind::kBadBlock;
                // end_reason follows "the file" here, so the walk must word it to continue that
                // sentence.
                note.text = "the " + block_name(chain.end_offset, type_at(chain.end_offset)) +
                            " is cut off: the file " + chain.end_reason;
            } else {
                note.kind = EndNote::Kind::kNoTerminator;
                note.text = "no terminator: the voice ends with the file, at offset " + std::to_string(chain.end_offset);
            }
            break;
    }
    return note;
}

// Recognises the note by its opening words, so rewording the walk's notes can silence this. "takes
// the place" brings its own verb; the others need "is ".
std::string skipped_note(const BlockReport& block) {
    const std::string note = block.note;
    if (!note.starts_with("skipped") && !note.starts_with("dropped") && !note.starts_with("takes the place"))
        return "";
    return "the " + block_name(block.offset, block.type) + " " + (note.starts_with("takes") ? "" : "is ") + note;
}

// Silence counts as something to play, but a piece of no frames does not.
bool has_sound(const VoiceChain& chain) {
    for (const Piece& piece : chain.pieces)
        if ((piece.kind == Piece::Kind::kSound || piece.kind == Piece::Kind::kSilence) && piece.frames > 0) return true;
    return false;
}

bool has_endless_loop(const VoiceChain& chain) {
    for (const Piece& piece : chain.pieces)
        if (piece.kind == Piece::Kind::kRepeatStart && piece.repeats == card::kRepeatForever) return true;
    return false;
}

// Time inside a loop gathers in body and reaches total only at the repeat end. With 1 s of sound,
// then a loop of 0.5 s with a count of 2, the result is 1 + 0.5 * 3 = 2.5. A loop must therefore
// be closed in the chain for its time to count.
double played_seconds(const VoiceChain& chain) {
    // The card keeps one loop at a time: loops follow each other, never nest.
    double total = 0, body = 0;
    std::uint32_t passes = 0;
    bool in_loop = false;
    for (const Piece& piece : chain.pieces) {
        switch (piece.kind) {
            case Piece::Kind::kSound:
            case Piece::Kind::kSilence:
                (in_loop ? body : total) += static_cast<double>(piece.frames) / piece.rate_hz;
                break;
            case Piece::Kind::kRepeatStart:
                in_loop = true;
                body = 0;
                // Stored repeats exclude the first pass, hence the 1 added; an endless loop counts
                // as a single pass.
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

}  // namespace voc
