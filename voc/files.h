// Where the tool reads and writes, as a Unix program does.
//
// Input: "-" is standard input.  A regular file is read in place, its
// length taken when it is opened (a file that grows meanwhile is read to
// that length).  Anything else (a pipe, a FIFO, a device) is read as it
// comes: its first bytes at once, so a device like /dev/zero is refused at
// its header, then the rest into an unnamed temporary file so the voice
// can be walked twice.  A FIFO without a writer waits for one; a directory
// is refused.  Every wait wakes for the stop signals (signals.h).
//
// Output: "-" is standard output.  A FIFO, a device or a terminal is
// written into; a symlink is followed to its target; a regular file is
// made unnamed in its directory (O_TMPFILE) and linked into place when
// whole, over the file it replaces, so a conversion that fails or is
// killed leaves nothing.  An output that is the input is refused.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "card/voice_stream.h"

namespace voc {

// What went wrong with a file, in words for its message.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Input final : public card::ByteSource {
  public:
    // Opens `path`; throws FileError.
    explicit Input(const std::string& path);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // A streamed input's first `bytes` are read; the rest waits for keep_all.
    // Reads the first bytes of a streamed input (a regular file has them).
    void read_head(std::size_t bytes);
    // Reads all of a streamed input, keeping it.
    void keep_all();

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) const override;
    std::uint64_t size() const override { return size_; }

    const std::string& name() const { return name_; }
    bool streamed() const { return streamed_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

  private:
    void read_more(std::size_t at_least);

    std::string name_;
    int fd_ = -1;
    bool streamed_ = false;
    bool at_end_ = false;
    int keep_fd_ = -1;              // a streamed input's bytes past its head
    std::vector<std::uint8_t> head_;  // a streamed input's first bytes
    std::uint64_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// A raw ".SND" file (unsigned 8-bit samples) as the voice the window
// program makes of it: the header, a voice block at the time constant of
// its rate, continuation blocks for what one block cannot hold, and the
// terminator.  Offsets are the voice's, not the file's.
class SndVoice final : public card::ByteSource {
  public:
    SndVoice(const Input& samples, std::uint8_t time_constant);
    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) const override;
    std::uint64_t size() const override { return size_; }

  private:
    struct Part {
        std::uint64_t at;       // in the voice
        std::uint64_t length;
        std::int64_t samples;   // in the file, or -1: bytes of `made`
        std::size_t made = 0;
    };
    const Input& samples_;
    std::vector<std::uint8_t> made_;
    std::vector<Part> parts_;
    std::uint64_t size_ = 0;
};

// Whether a name is a ".SND" file's, as the window program tells them.
bool is_snd_name(const std::string& path);

class Output {
  public:
    // Opens where the WAV goes; throws FileError.  `input` is refused as
    // the output.
    Output(const std::string& path, const Input& input);
    ~Output();  // not committed: nothing is left
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for n bytes at the end of what is written (n up to kBufferBytes).
    std::uint8_t* room(std::size_t n);
    void advance(std::size_t n) { used_ += n; }
    void write(const void* bytes, std::size_t n);
    // Writes what is held, and puts a new or replaced file in place.
    void commit();
    const std::string& name() const { return name_; }

    static constexpr std::size_t kBufferBytes = 1 << 20;

  private:
    void flush();
    void write_out(const std::uint8_t* bytes, std::size_t n);

    std::string name_;
    std::string target_;  // a regular file put in place at commit; empty when written into
    std::string fallback_temp_;  // a named temporary, where the directory has no unnamed files
    int fd_ = -1;
    bool own_fd_ = true;
    bool waits_ = false;  // a pipe or FIFO: written when it has room
    bool replaces_ = false;
    mode_t mode_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
};

}  // namespace voc
