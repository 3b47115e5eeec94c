/*
 * Writes float samples to a hidden temporary file and gives it the wanted name only when complete.
 * The constructor reserves room with an empty header, write appends samples and counts frames, and
 * commit rewrites the header with the final sizes before renaming. Failures go through fail, which
 * keeps the message and removes the temporary file. A null file_ marks a writer that is finished
 * or given up, and write and commit then refuse.
 */
#include "wav_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace voc {
namespace {

constexpr std::uint16_t kIeeeFloat = 3;
// RIFF, fmt (18 bytes: the format's size field for a non-PCM format),
// fact and the data chunk's header.
constexpr std::uint32_t kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
// A RIFF size is 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put_tag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// The length is the same 58 bytes whatever the frame count, which lets commit overwrite the first
// header in place. For 1000 stereo frames the data size is 8000 and the RIFF size 8050, as that
// leaves out its own first 8 bytes.
std::vector<unsigned char> header(int rate_hz, int channels, std::uint64_t frames) {
    const auto block_align = static_cast<std::uint32_t>(4 * channels);
    // The narrowing loses nothing because write refuses data beyond kMaxDataBytes.
    const auto data_bytes = static_cast<std::uint32_t>(frames * block_align);
    std::vector<unsigned char> out;
    out.reserve(kHeaderBytes);
    put_tag(out, "RIFF");
    put32(out, kHeaderBytes - 8 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 18);
    put16(out, kIeeeFloat);
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate_hz));
    put32(out, static_cast<std::uint32_t>(rate_hz) * block_align);
    put16(out, block_align);
    put16(out, 32);
    put16(out, 0);  // no extra format bytes
    put_tag(out, "fact");
    put32(out, 4);
    put32(out, static_cast<std::uint32_t>(frames));
    put_tag(out, "data");
    put32(out, data_bytes);
    return out;
}

// "out.wav" gives ".", "/out.wav" gives "/" and "a/out.wav" gives "a".
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

WavWriter::WavWriter(std::string path, int rate_hz, int channels)
    : path_(std::move(path)), rate_hz_(rate_hz), channels_(channels) {
    // It has to be in the destination's own directory, since rename cannot move a file between
    // file systems.
    std::string pattern = directory_of(path_) + "/." + name_of(path_) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) {
        fail("cannot write in " + directory_of(path_) + ": " + std::strerror(errno));
        return;
    }
    temp_path_ = name.data();
    // mkstemp makes it for its owner alone; the file gets what any new
    // file would.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        // No stream owns the descriptor yet and abandon closes only file_, so it is closed here.
        close(fd);
        fail(std::string("cannot write it: ") + std::strerror(errno));
        return;
    }
    std::vector<unsigned char> room = header(rate_hz_, channels_, 0);
    if (std::fwrite(room.data(), 1, room.size(), file_) != room.size())
        fail(std::string("cannot write it: ") + std::strerror(errno));
}

WavWriter::~WavWriter() {
    abandon();
}

// The first message is kept, as later failures tend to follow from it. Callers build the text
// before abandon runs, so closing and unlinking cannot change the errno it reports.
bool WavWriter::fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    abandon();
    return false;
}

// Can be called repeatedly, and does nothing after a commit. It sets no error, so failed() stays
// false after a plain abandon.
void WavWriter::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_path_.empty()) {
        unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

bool WavWriter::write(std::span<const float> interleaved) {
    if (!file_) return false;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels_);
    // Tested before anything is written, so the 32-bit sizes in the header cannot overflow. In
    // stereo, at 8 bytes a frame, the limit is 536,870,904 frames.
    if ((frames_ + frames) * 4 * static_cast<std::uint64_t>(channels_) > kMaxDataBytes)
        return fail("the voice is too long for a WAV file (4 GB)");
    // The samples go out little-endian, as the format has them.
    static_assert(sizeof(float) == 4);
    std::vector<unsigned char> bytes(frames * static_cast<std::size_t>(channels_) * 4);
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i) {
        std::uint32_t bits;
        // Copies the bit pattern, not the value: 1.0 is 0x3F800000 and goes out as 00 00 80 3F.
        std::memcpy(&bits, &interleaved[i], 4);
        bytes[4 * i] = static_cast<unsigned char>(bits);
        bytes[4 * i + 1] = static_cast<unsigned char>(bits >> 8);
        bytes[4 * i + 2] = static_cast<unsigned char>(bits >> 16);
        bytes[4 * i + 3] = static_cast<unsigned char>(bits >> 24);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return fail(std::string("cannot write it: ") + std::strerror(errno));
    // Counted only after the whole write succeeded; commit takes the header's sizes from this.
    frames_ += frames;
    return true;
}

bool WavWriter::commit() {
    if (!file_) return false;
    std::vector<unsigned char> complete = header(rate_hz_, channels_, frames_);
    // The header and samples are forced to disk before the rename, so the final name is not given
    // to data still waiting to be written.
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(complete.data(), 1, complete.size(), file_) != complete.size() ||
        std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
        return fail(std::string("cannot write it: ") + std::strerror(errno));
    // fclose ends the stream even when it fails, so file_ is cleared first; otherwise fail would
    // close it a second time.
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) return fail(std::string("cannot write it: ") + std::strerror(errno));
    if (std::rename(temp_path_.c_str(), path_.c_str()) != 0)
        return fail("cannot put it in place: " + std::string(std::strerror(errno)));
    // The temporary name is gone after the rename, and clearing it leaves the destructor nothing
    // to remove.
    temp_path_.clear();
    return true;
}

}  // namespace voc
