// OpenFile and the _l file calls over POSIX descriptors.  OF_CREATE writes
// into a temporary file beside the target, which replaces the target only
// when _lclose finds that every write went through; a full disk or any
// other failure leaves the old file as it was.  Where no temporary file can
// be made (a directory this user may not create files in), the target is
// written in place, and a failed save puts its old bytes back.

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "paths.h"
#include "win16/kernel.h"
#include "win16/runtime.h"
#include "win16/user.h"

namespace platform {
namespace {

struct OpenedFile {
    std::string replace_path;  // the target a temporary file replaces at close
    std::string temp_path;
    bool failed = false;
    // A target written in place: its path, and what it held before, put
    // back when the save fails; none for a file the save made, which a
    // failed save removes.
    std::string in_place_path;
    std::optional<std::vector<char>> old_bytes;
};

std::map<int, OpenedFile>& opened() {
    static std::map<int, OpenedFile> files;
    return files;
}

// Only ordinary files count: a directory or a FIFO of the name is passed
// over, as if it were not there, so a bare name goes on to the next
// directory of the search.
std::optional<std::string> locate(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        const std::string directory = directory_of(name);
        if (auto entry = find_entry(directory, name_of(name), EntryKind::File)) return join_path(directory, *entry);
        return std::nullopt;
    }
    for (const std::string& directory : search_directories())
        if (auto entry = find_entry(directory, name, EntryKind::File)) return join_path(directory, *entry);
    return std::nullopt;
}

// Opens `path` only when it is an ordinary file.  The open itself does not
// wait (a FIFO that took the file's place would hold it until a writer
// came); what was opened is checked, not what the name named before.
// Returns -1 with errno set, ENOENT for anything but an ordinary file.
int open_regular(const char* path, int flags, mode_t mode = 0) {
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // A directory opened for writing, a FIFO without a reader.
        if (errno == EISDIR || errno == ENXIO) errno = ENOENT;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The path fully qualified, as OpenFile reports it: a relative one from the
// current directory, so that it still names the file after a change of
// directory.
std::string qualified(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return join_path(cwd, path);
}

void fill(OFSTRUCT* of, const std::string& path, UINT error) {
    if (!of) return;
    of->cBytes = sizeof(OFSTRUCT) > 255 ? 255 : static_cast<BYTE>(sizeof(OFSTRUCT));
    of->fFixedDisk = 1;
    of->nErrCode = error;
    std::snprintf(of->szPathName, sizeof of->szPathName, "%s", qualified(path).c_str());
}

// DOS error codes in nErrCode.
constexpr UINT kFileNotFound = 2;
constexpr UINT kAccessDenied = 5;

// The whole of an open file, from its start; nullopt when a read fails.
std::optional<std::vector<char>> read_all(int fd) {
    std::vector<char> bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
        at += n;
    }
}

// Makes the file hold exactly `bytes`, on the disk; false when any step
// failed.
bool put_back(int fd, const std::vector<char>& bytes) {
    if (::ftruncate(fd, 0) != 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// No temporary file beside the target (a directory we may not create files
// in, or no room in the path for the longer name): write the target in
// place.  Its old bytes are kept first, since the truncation
// would lose them to a write that fails; a file we may write but not read
// is refused for that reason.  The target is resolved already, so a link
// in its place is new.
HFILE open_in_place(const std::string& target, OFSTRUCT* of) {
    std::optional<std::vector<char>> old_bytes;
    int fd = open_regular(target.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd >= 0) {
        old_bytes = read_all(fd);
        if (!old_bytes || ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            fill(of, target, kAccessDenied);
            return HFILE_ERROR;
        }
    } else if (errno == ENOENT) {
        // Exclusive, so a file that came meanwhile is not taken for ours.
        fd = open_regular(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    }
    if (fd < 0) {
        fill(of, target, kAccessDenied);
        return HFILE_ERROR;
    }
    OpenedFile file;
    file.in_place_path = target;
    file.old_bytes = std::move(old_bytes);
    opened()[fd] = std::move(file);
    fill(of, target, 0);
    return fd;
}

// _lclose of a file written in place: it stays only when every write, the
// fsync and the close went through; otherwise it gets its old bytes back,
// or goes when the save made it.
HFILE close_in_place(int fd, const OpenedFile& file) {
    bool ok = !file.failed && ::fsync(fd) == 0;
    if (!ok && file.old_bytes) put_back(fd, *file.old_bytes);
    if (::close(fd) != 0 && ok) {
        ok = false;
        // Closed after all, with its data in doubt: through the name again.
        if (file.old_bytes) {
            int again = open_regular(file.in_place_path.c_str(), O_WRONLY | O_NOFOLLOW);
            if (again >= 0) {
                put_back(again, *file.old_bytes);
                ::close(again);
            }
        }
    }
    if (ok) return 0;
    if (!file.old_bytes) ::unlink(file.in_place_path.c_str());
    return HFILE_ERROR;
}

HFILE open_for_create(const std::string& name, OFSTRUCT* of) {
    std::string target = name;
    struct stat st;
    // A symbolic link that leads nowhere, or round in a loop, names no file
    // to write through to; replacing the link would lose it.
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(name.c_str(), &st) != 0) {
        fill(of, name, kAccessDenied);
        return HFILE_ERROR;
    }
    // Write through a symbolic link to the file it names.
    char real[PATH_MAX];
    if (::realpath(name.c_str(), real)) target = real;
    bool existed = ::stat(target.c_str(), &st) == 0;
    // A file without write permission is read-only, as DOS's attribute
    // made it, for every user (root included).
    if (existed && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        fill(of, target, kAccessDenied);
        return HFILE_ERROR;
    }
    std::string pattern = join_path(directory_of(target), ".corvane-save-XXXXXX");
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return open_in_place(target, of);
    mode_t mode = existed ? (st.st_mode & 07777) : [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    ::fchmod(fd, mode);
    OpenedFile file;
    file.replace_path = target;
    file.temp_path = pattern;
    opened()[fd] = std::move(file);
    fill(of, target, 0);
    return fd;
}

}  // namespace

std::string join_path(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory == ".") return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool path_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> find_entry(const std::string& directory, const std::string& name, EntryKind kind) {
    if (name.empty()) return std::nullopt;
    auto fits = [&](const std::string& entry) {
        const std::string path = join_path(directory, entry);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return false;
        return kind == EntryKind::Any || S_ISREG(st.st_mode);
    };
    if (fits(name)) return name;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> found;
    while (dirent* entry = ::readdir(dir))
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && fits(entry->d_name)) found.emplace_back(entry->d_name);
    ::closedir(dir);
    if (found.empty()) return std::nullopt;
    return *std::min_element(found.begin(), found.end());
}

std::optional<std::string> user_data_directory() {
    const char* home = std::getenv("HOME");
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home) return std::string(data_home) + "/corvane";
    if (home && *home) return std::string(home) + "/.local/share/corvane";
    return std::nullopt;
}

std::vector<std::string> search_directories() {
    std::vector<std::string> dirs{"."};
    if (auto user = user_data_directory()) dirs.push_back(*user);
    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) dirs.push_back(list.substr(start, end - start) + "/corvane");
        start = end + 1;
    }
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        // Installed under any prefix, the driver is in PREFIX/share/corvane
        // beside PREFIX/bin.  The program's path is resolved already, so
        // its directory's parent is PREFIX itself.
        const std::string program_dir = directory_of(self);
        dirs.push_back(join_path(directory_of(program_dir), "share/corvane"));
        dirs.push_back(program_dir);
    }
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        for (std::size_t start = 0; start <= p.size();) {
            std::size_t end = p.find(':', start);
            if (end == std::string::npos) end = p.size();
            if (end > start) dirs.push_back(p.substr(start, end - start));
            start = end + 1;
        }
    }
    return dirs;
}

}  // namespace platform

UINT GetUserDataDirectory(LPSTR lpBuffer, UINT cbBuffer) {
    std::optional<std::string> directory = platform::user_data_directory();
    if (!directory || !lpBuffer || directory->size() >= cbBuffer) return 0;
    std::error_code error;
    std::filesystem::create_directories(*directory, error);
    if (!platform::is_directory(*directory)) return 0;
    std::memcpy(lpBuffer, directory->c_str(), directory->size() + 1);
    return static_cast<UINT>(directory->size());
}

HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* of, UINT wStyle) {
    if (!lpFileName || !*lpFileName) {
        platform::fill(of, "", platform::kFileNotFound);
        return HFILE_ERROR;
    }
    std::string name = lpFileName;
    if (wStyle & OF_CREATE) return platform::open_for_create(name, of);

    int flags = 0;
    switch (wStyle & 3) {
        case OF_WRITE: flags |= O_WRONLY; break;
        case OF_READWRITE: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
    }
    for (;;) {
        if (auto path = platform::locate(name)) {
            int fd = platform::open_regular(path->c_str(), flags);
            if (fd >= 0) {
                platform::fill(of, *path, 0);
                if (wStyle & OF_EXIST) {
                    ::close(fd);
                    return 0;
                }
                platform::opened()[fd] = platform::OpenedFile{};
                return fd;
            }
            // Gone, or no longer an ordinary file: as missing as before.
            if (errno != ENOENT) {
                platform::fill(of, *path, platform::kAccessDenied);
                return HFILE_ERROR;
            }
        }
        platform::fill(of, name, platform::kFileNotFound);
        if (!(wStyle & OF_PROMPT)) return HFILE_ERROR;
        char text[512];
        std::snprintf(text, sizeof text, "Cannot find file %s.", name.c_str());
        UINT buttons = (wStyle & OF_CANCEL) ? MB_RETRYCANCEL : MB_OK;
        if (MessageBox(0, text, "File Not Found", buttons | MB_ICONEXCLAMATION) != IDRETRY)
            return HFILE_ERROR;
    }
}

static bool is_open(HFILE h) { return platform::opened().contains(h); }

UINT _lread(HFILE hFile, void* buffer, UINT count) {
    if (!is_open(hFile)) return static_cast<UINT>(HFILE_ERROR);
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(hFile, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return static_cast<UINT>(HFILE_ERROR);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<UINT>(done);
}

UINT _lread(HFILE hFile, FarPtr<void> buffer, UINT count) {
    if (count == 0) return 0;
    std::byte* place = dos::checked_access(buffer.selector(), buffer.offset(), count);
    return _lread(hFile, static_cast<void*>(place), count);
}

UINT _lwrite(HFILE hFile, const void* buffer, UINT count) {
    auto it = platform::opened().find(hFile);
    if (it == platform::opened().end()) return static_cast<UINT>(HFILE_ERROR);
    std::size_t done = 0;
    auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(hFile, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            it->second.failed = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<UINT>(done);
}

UINT _lwrite(HFILE hFile, FarPtr<const void> buffer, UINT count) {
    if (count == 0) return 0;
    std::byte* place = dos::checked_access(buffer.selector(), buffer.offset(), count);
    return _lwrite(hFile, static_cast<const void*>(place), count);
}

HFILE _lclose(HFILE hFile) {
    auto it = platform::opened().find(hFile);
    if (it == platform::opened().end()) return HFILE_ERROR;
    platform::OpenedFile file = std::move(it->second);
    platform::opened().erase(it);
    if (!file.in_place_path.empty()) return platform::close_in_place(hFile, file);
    bool ok = !file.failed;
    if (!file.temp_path.empty() && ok) ok = ::fsync(hFile) == 0;
    if (::close(hFile) != 0) ok = false;
    if (file.temp_path.empty()) return ok ? 0 : HFILE_ERROR;
    if (ok && ::rename(file.temp_path.c_str(), file.replace_path.c_str()) == 0) return 0;
    ::unlink(file.temp_path.c_str());
    return HFILE_ERROR;
}

LONG filelength(int handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return -1;
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<LONG>(st.st_size);
}

char* ltoa(LONG value, char* buffer, int radix) {
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return buffer;
    }
    char digits[40];
    int n = 0;
    bool negative = value < 0 && radix == 10;
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        unsigned d = magnitude % static_cast<unsigned>(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    char* out = buffer;
    if (negative) *out++ = '-';
    while (n) *out++ = digits[--n];
    *out = 0;
    return buffer;
}

char* strupr(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return text;
}

int strnicmp(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}
