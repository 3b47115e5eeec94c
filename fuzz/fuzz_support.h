// What the fuzz targets share: a scratch directory of their own as the
// current one, and writing an input to a file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzz_support {

[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline std::filesystem::path& scratch_directory() {
    static std::filesystem::path path;
    return path;
}

// A fresh directory under TMPDIR (or /tmp), made the current one for the
// rest of the run and removed when the fuzzer exits normally (a crash
// leaves it, beside the input that caused it).
inline std::filesystem::path enter_scratch_directory(const char* name) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/corvane-fuzz-" + name +
                          "-XXXXXX";
    if (!::mkdtemp(pattern.data())) fail(name, "no scratch directory");
    scratch_directory() = pattern;
    std::filesystem::current_path(pattern);
    std::atexit([] {
        std::error_code ec;
        for (auto& entry : std::filesystem::recursive_directory_iterator(
                 scratch_directory(), std::filesystem::directory_options::skip_permission_denied, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ec);
        std::filesystem::permissions(scratch_directory(), std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(scratch_directory(), ec);
    });
    return pattern;
}

inline void write_bytes(const char* path, const void* data, std::size_t size) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail(path, std::strerror(errno));
    const char* bytes = static_cast<const char*>(data);
    while (size) {
        ssize_t written = ::write(fd, bytes, size);
        if (written <= 0) fail(path, std::strerror(errno));
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace fuzz_support
