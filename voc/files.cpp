/*
 * Gives random access to a voice's bytes and writes the converted file so that a regular output
 * appears under its name only at commit. Input serves a regular file with pread; for a stream,
 * read_head and then keep_all must run before size() and read_at cover the whole of it. SndVoice
 * wraps such an Input and maps offsets in a made-up voice either to bytes it built or to the raw
 * samples. Output compares itself with the Input's device and inode, gathers bytes in one buffer
 * through room, advance and write, and needs commit at the end. Failures are thrown as FileError,
 * and the loops that read or write call check_stop so that a stop request can end them.
 */
#include "files.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "signals.h"

namespace voc {
namespace {

constexpr std::size_t kReadBytes = 256 * 1024;

// The default argument is evaluated at each call, so it takes errno as it stands there. Pass a
// saved number where another system call comes between the failure and the message.
std::string error_text(int number = errno) {
    return std::strerror(number);
}

// The directory is what new names are made in: "out.wav" gives ".", "/out.wav" gives "/" and
// "a/b.wav" gives "a". Without the case for slash 0, a file in the root would yield an empty
// string.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A descriptor of our own for an inherited pipe or terminal, so it can be
// made non-blocking without touching the one the shell shares.
int reopen(int fd, int flags) {
    // Opening through /proc gives a new open file description with its own status flags. A dup
    // would share them, and O_NONBLOCK set on it would show in the shell's descriptor too.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::open(proc.c_str(), flags | O_CLOEXEC);
}

void set_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Follows a symlink to what it names, which need not exist yet.
std::string follow_links(std::string path) {
    // Each round resolves one link. A path that lstat cannot find is returned as it is, so a link
    // to a file not yet made yields that file's name. The limit of 40 ends a loop of links
    // pointing at each other.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[PATH_MAX];
        // readlink adds no terminating zero, so one byte of the array is kept for it.
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return path;
        target[n] = 0;
        // A relative target counts from the directory of the link, not from the working directory:
        // "/a/link" naming "b.wav" becomes "/a/b.wav".
        path = target[0] == '/' ? std::string(target) : directory_of(path) + "/" + target;
    }
    throw FileError("cannot follow it: " + error_text(ELOOP));
}

// An unnamed file in `directory`, mode as a new file gets it; -1 where the
// file system has none.
int unnamed_file(const std::string& directory) {
    return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

}  // namespace

// --- Input ---

Input::Input(const std::string& path) : name_(path == "-" ? "standard input" : path) {
    check_stop();
    if (path == "-") {
        struct stat st {};
        if (fstat(0, &st) != 0) throw FileError("cannot read it: " + error_text());
        if (S_ISREG(st.st_mode)) {
            // The duplicate shares its file offset with standard input, but read_at uses pread,
            // which neither uses nor moves that offset. Reading therefore starts at the file's
            // first byte.
            fd_ = dup(0);
        } else {
            fd_ = reopen(0, O_RDONLY | O_NONBLOCK);
            if (fd_ < 0) {
                fd_ = dup(0);
                set_nonblocking(fd_);
            }
        }
    } else {
        // Without blocking, so a FIFO without a writer is waited for where
        // a signal can end the wait.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd_ < 0) throw FileError("cannot open it: " + error_text());
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw FileError("cannot read it: " + error_text());
    if (S_ISDIR(st.st_mode)) throw FileError("cannot read it: it is a directory");
    // Output compares this pair with its own target, which finds the same file under another name
    // or through a hard link.
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (S_ISREG(st.st_mode)) {
        // Read in place, to the length it has now.
        const int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        size_ = static_cast<std::uint64_t>(st.st_size);
        return;
    }
    streamed_ = true;
}

Input::~Input() {
    if (fd_ >= 0) ::close(fd_);
    if (keep_fd_ >= 0) ::close(keep_fd_);
}

// Reads until at least `at_least` more bytes have come or the stream ends. A single read may bring
// up to kReadBytes, so more than was asked for can arrive, and none of it is dropped. size_ grows
// with each piece, so for a stream it tells only what has been read so far.
void Input::read_more(std::size_t at_least) {
    // Into the head while it is short, then into the kept file.
    std::vector<std::uint8_t> buffer(kReadBytes);
    std::size_t got_total = 0;
    while (!at_end_ && got_total < at_least) {
        // Waited for first: a FIFO whose writer has not come yet reads as
        // its end, and poll tells of it only once one has.
        wait_for(fd_, POLLIN, -1);
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0) {
            // Neither error means the end of the stream: the loop goes back to waiting.
            if (errno == EAGAIN || errno == EINTR) continue;
            throw FileError("cannot read it: " + error_text());
        }
        check_stop();
        if (got == 0) {
            at_end_ = true;
            break;
        }
        std::size_t n = static_cast<std::size_t>(got);
        const std::uint8_t* from = buffer.data();
        if (keep_fd_ < 0) {
            head_.insert(head_.end(), from, from + n);
        } else {
            // A write may take only part of the bytes, so the rest is offered again until the
            // whole piece is kept.
            while (n > 0) {
                const ssize_t put = ::write(keep_fd_, from, n);
                if (put < 0 && errno == EINTR) {
                    check_stop();
                    continue;
                }
                if (put < 0) throw FileError("cannot keep what it holds (in $TMPDIR): " + error_text());
                from += put;
                n -= static_cast<std::size_t>(put);
            }
        }
        got_total += static_cast<std::size_t>(got);
        size_ += static_cast<std::uint64_t>(got);
    }
}

// The head may end up longer than `bytes`. Once the kept file is open this does nothing, because
// later bytes go there and the head must not grow any more.
void Input::read_head(std::size_t bytes) {
    if (!streamed_ || keep_fd_ >= 0) return;
    while (!at_end_ && head_.size() < bytes) read_more(bytes - head_.size());
}

void Input::keep_all() {
    // A stream that already ended while its head was read lies wholly in head_, so no temporary
    // file is made and keep_fd_ stays -1.
    if (!streamed_ || at_end_) return;
    if (keep_fd_ < 0) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string directory = tmp && *tmp ? tmp : "/tmp";
        keep_fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (keep_fd_ < 0) {
            std::string pattern = directory + "/corvane-voc-XXXXXX";
            keep_fd_ = mkostemp(pattern.data(), O_CLOEXEC);
            // Unlinked at once, the file lives only as long as the descriptor, so closing it frees
            // the space.
            if (keep_fd_ >= 0) unlink(pattern.c_str());
        }
        if (keep_fd_ < 0) throw FileError("cannot keep what it holds (in " + directory + "): " + error_text());
    }
    while (!at_end_) read_more(SIZE_MAX);
}

// Returns fewer bytes than asked for only at the end of the input, and 0 from there on. Errors are
// thrown, so a short count is never a failed read.
std::size_t Input::read_at(std::uint64_t offset, std::span<std::uint8_t> into) const {
    check_stop();
    if (offset >= size_) return 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size_ - offset));
    std::size_t done = 0;
    // A read can straddle the head and the kept file. With a head of 262144 bytes, 10 bytes at
    // offset 262140 take 4 from the head; the other 6 come from the kept file at 262140 + 4 -
    // 262144 = 0.
    if (streamed_ && offset < head_.size()) {
        const std::size_t n = std::min<std::size_t>(want, head_.size() - static_cast<std::size_t>(offset));
        std::memcpy(into.data(), head_.data() + offset, n);
        done = n;
    }
    const int fd = streamed_ ? keep_fd_ : fd_;
    const std::uint64_t base = streamed_ ? head_.size() : 0;
    while (done < want) {
        const ssize_t got = pread(fd, into.data() + done, want - done, static_cast<off_t>(offset + done - base));
        if (got < 0 && errno == EINTR) {
            check_stop();
            continue;
        }
        if (got < 0) throw FileError("cannot read it: " + error_text());
        // Shorter than it was when opened.
        if (got == 0) throw FileError("cannot read it: it shrank while it was read");
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// --- SndVoice ---

bool is_snd_name(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".snd";
}

// Lays out the voice as a list of parts without copying any samples. The length is taken from
// samples.size() here, so a streamed input must have been through keep_all first, and `samples`
// must outlive this object.
SndVoice::SndVoice(const Input& samples, std::uint8_t time_constant) : samples_(samples) {
    constexpr std::uint64_t kMaxBlock = 0xFFFFFF;
    // The part is recorded before the bytes are appended, while size_ and made_.size() still tell
    // where they will start. Parts thus follow each other without gaps, in rising order of `at`,
    // which read_at's search relies on.
    auto add_made = [&](std::initializer_list<std::uint8_t> bytes) {
        parts_.push_back({size_, bytes.size(), -1, made_.size()});
        made_.insert(made_.end(), bytes);
        size_ += bytes.size();
    };
    add_made({'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e', 0x1A,
              26, 0, 0x0A, 0x01, 0x29, 0x11});
    std::uint64_t left = samples.size(), from = 0;
    bool first = true;
    // The test of `first` makes an empty file still yield one voice block, of length 2 and without
    // samples: 26 + 6 + 1 = 33 bytes in all.
    while (left > 0 || first) {
        // A block's length has three bytes, and in the first block it also counts the time
        // constant and the zero after it, leaving room for 16777213 samples. A file of 20000000
        // samples gets that many in the first block and 3222787 in a continuation.
        const std::uint64_t n = std::min(left, first ? kMaxBlock - 2 : kMaxBlock);
        const std::uint64_t length = n + (first ? 2 : 0);
        const auto b0 = static_cast<std::uint8_t>(length), b1 = static_cast<std::uint8_t>(length >> 8),
                   b2 = static_cast<std::uint8_t>(length >> 16);
        if (first)
            add_made({1, b0, b1, b2, time_constant, 0});
        else
            add_made({2, b0, b1, b2});
        if (n > 0) {
            parts_.push_back({size_, n, static_cast<std::int64_t>(from), 0});
            size_ += n;
        }
        from += n;
        left -= n;
        first = false;
    }
    add_made({0});
}

std::size_t SndVoice::read_at(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    // upper_bound finds the first part that starts beyond the offset, so the one before it holds
    // the offset. For offset 30 that is the first block's head, at 26 with 6 bytes: 2 bytes come
    // from made_, and reading goes on with the first sample at 32.
    auto part = std::upper_bound(parts_.begin(), parts_.end(), offset,
                                 [](std::uint64_t at, const Part& p) { return at < p.at; });
    if (part != parts_.begin()) --part;
    for (; part != parts_.end() && done < into.size(); ++part) {
        const std::uint64_t at = offset + done;
        // Passes over a part that does not hold the position, as when the offset lies past the end
        // of the voice; the result is then 0.
        if (at < part->at || at >= part->at + part->length) continue;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(into.size() - done, part->at + part->length - at));
        if (part->samples < 0)
            std::memcpy(into.data() + done, made_.data() + part->made + (at - part->at), n);
        else
            samples_.read_at(static_cast<std::uint64_t>(part->samples) + (at - part->at), into.subspan(done, n));
        done += n;
    }
    return done;
}

// --- Output ---

Output::Output(const std::string& path, const Input& input) : name_(path == "-" ? "standard output" : path) {
    check_stop();
    buffer_.resize(kBufferBytes);
    // A streamed input is let through, since a terminal or a device may rightly be both read and
    // written.
    auto refuse_input = [&](const struct stat& st) {
        if (st.st_dev == input.device() && st.st_ino == input.inode() && !input.streamed())
            throw FileError("it is the voice file itself: refused, so as not to write over it");
    };
    if (path == "-") {
        struct stat st {};
        if (fstat(1, &st) != 0) throw FileError("cannot write it: " + error_text());
        refuse_input(st);
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)) {
            fd_ = reopen(1, O_WRONLY | O_NONBLOCK);
            if (fd_ >= 0) {
                waits_ = true;
                return;
            }
        }
        fd_ = 1;
        // Standard output is used directly here, for instance when it is a regular file or could
        // not be reopened. The destructor must leave it open, and target_ stays empty, so commit
        // only flushes.
        own_fd_ = false;
        return;
    }
    const std::string target = follow_links(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        refuse_input(st);
        if (S_ISDIR(st.st_mode)) throw FileError("cannot write it: it is a directory");
        if (!S_ISREG(st.st_mode)) {
            // A FIFO, a device, a terminal: written into.  A FIFO without a
            // reader is waited for, a signal ending the wait.
            for (;;) {
                fd_ = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
                // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads
                // yet. Any other error ends the loop and is reported.
                if (fd_ >= 0 || errno != ENXIO) break;
                wait_for(-1, 0, 10);
            }
            if (fd_ < 0) throw FileError("cannot write it: " + error_text());
            waits_ = true;
            return;
        }
        replaces_ = true;
        mode_ = st.st_mode & 07777;
    }
    target_ = target;
    const std::string directory = directory_of(target);
    fd_ = unnamed_file(directory);
    // Only errors that can mean O_TMPFILE is not supported lead to the named file. Others, such as
    // a missing directory or no permission, would fail there too and are reported below.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a hidden name, removed on
        // any failure (a SIGKILL would leave it there).
        std::string pattern = directory + "/." + name_of(target) + ".XXXXXX";
        fd_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            fallback_temp_ = pattern;
            // The mask can only be read by setting it, so it is put back at once. mkostemp makes
            // files with mode 0600; this gives the mode a new file would get, 0644 with a mask of
            // 022.
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd_, 0666 & ~mask);
        }
    }
    if (fd_ < 0) throw FileError("cannot write in " + directory + ": " + error_text());
    // The file it replaces keeps its permissions.
    if (replaces_) fchmod(fd_, mode_);
}

Output::~Output() {
    if (fd_ >= 0 && own_fd_) ::close(fd_);
    // fallback_temp_ still has a name only if commit did not rename the file, so a finished output
    // is not removed.
    if (!fallback_temp_.empty()) unlink(fallback_temp_.c_str());
}

// n must not exceed kBufferBytes, since a flush can free no more than that. The caller fills the
// bytes and then calls advance; until then they do not count as written. The pointer holds only
// until the next call, which may flush and start the buffer over.
std::uint8_t* Output::room(std::size_t n) {
    if (used_ + n > buffer_.size()) flush();
    return buffer_.data() + used_;
}

void Output::write(const void* bytes, std::size_t n) {
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (n > 0) {
        // Pieces are cut to the buffer's size to keep room's precondition: 2.5 MiB goes in as 1, 1
        // and 0.5 MiB.
        const std::size_t part = std::min(n, buffer_.size());
        std::memcpy(room(part), from, part);
        advance(part);
        from += part;
        n -= part;
    }
}

void Output::flush() {
    write_out(buffer_.data(), used_);
    used_ = 0;
}

void Output::write_out(const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        check_stop();
        const ssize_t put = ::write(fd_, bytes, n);
        if (put < 0) {
            if (errno == EAGAIN) {
                wait_for(fd_, POLLOUT, -1);
                continue;
            }
            if (errno == EINTR) continue;
            // Seen only where SIGPIPE does not end the process first.
            if (errno == EPIPE) throw FileError("cannot write it: its reader has gone");
            throw FileError("cannot write it: " + error_text());
        }
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
}

// Has to be called once after the last write. Without it the bytes still in the buffer are lost
// and a regular file never gets its name.
void Output::commit() {
    flush();
    if (target_.empty()) return;
    if (!fallback_temp_.empty()) {
        if (std::rename(fallback_temp_.c_str(), target_.c_str()) != 0)
            throw FileError("cannot put it in place: " + error_text());
        // Cleared so that the destructor does not try to unlink a name that is no longer ours.
        fallback_temp_.clear();
        return;
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    if (!replaces_) {
        // linkat gives the unnamed file its name through the /proc link, which AT_SYMLINK_FOLLOW
        // makes it follow. It never overwrites: if a file has appeared under the target since the
        // constructor looked, EEXIST leads on to the rename below.
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
        if (errno != EEXIST) throw FileError("cannot put it in place: " + error_text());
    }
    // Linked beside it under a hidden name, then renamed over it: the file
    // it replaces is there, whole, until the new one is.
    const std::string directory = directory_of(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = directory + "/." + name_of(target_) + ".XXXXXX";
        // mkstemp for the name alone.
        const int probe = mkostemp(pattern.data(), O_CLOEXEC);
        if (probe < 0) throw FileError("cannot put it in place: " + error_text());
        ::close(probe);
        // The name has to be free again, because linkat refuses an existing one. Should another
        // process take it in between, EEXIST starts a new attempt with a new name.
        unlink(pattern.c_str());
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            throw FileError("cannot put it in place: " + error_text());
        }
        if (std::rename(pattern.c_str(), target_.c_str()) != 0) {
            // unlink may change errno, so the reason rename failed is saved for the message.
            const int saved = errno;
            unlink(pattern.c_str());
            throw FileError("cannot put it in place: " + error_text(saved));
        }
        return;
    }
    throw FileError("cannot put it in place: " + error_text(EEXIST));
}

}  // namespace voc
