#include "dir_listing.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "paths.h"
#include "window_manager.h"

namespace platform {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The greedy wildcard match: a '*' first takes nothing, and on a mismatch
// the latest '*' takes one more character and the rest is tried again from
// there.  Earlier stars never need to retake (any run the later one could
// match is still reachable), so at most one point is remembered and the
// walk costs at most name length times pattern length steps, whatever the
// user types.
bool match_greedy(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::string> absolute(const std::string& path) {
    char real[PATH_MAX];
    if (!::realpath(path.empty() ? "." : path.c_str(), real)) return std::nullopt;
    return std::string(real);
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
    int c = ::strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

bool matches_pattern(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*") return true;
    return match_greedy(name, pattern);
}

std::optional<DirListing> plan_listing(const std::string& search, bool with_directories) {
    // Nothing at all names no directory, like a plain file name.
    if (search.empty()) return std::nullopt;
    std::string directory = directory_of(search);
    std::string pattern = name_of(search);
    if (pattern.empty()) pattern = "*.*";
    bool wild = pattern.find_first_of("*?") != std::string::npos;
    if (!wild) {
        // A name without wildcards lists the directory it names.
        std::string named = join_path(directory, pattern);
        if (!is_directory(named)) return std::nullopt;
        directory = named;
        pattern = "*.*";
    }
    auto where = absolute(directory);
    if (!where || !is_directory(*where)) return std::nullopt;
    DIR* dir = ::opendir(where->c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> files, directories;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (name.front() == '.') continue;
        // Through symbolic links; FIFOs, devices and sockets are neither.
        struct stat st;
        if (::stat(join_path(*where, name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (with_directories) directories.push_back(name);
        } else if (S_ISREG(st.st_mode) && matches_pattern(name, pattern)) {
            files.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(), less_ignoring_case);
    std::sort(directories.begin(), directories.end(), less_ignoring_case);
    DirListing listing;
    listing.directory = *where;
    listing.pattern = upper_ascii(pattern);
    listing.entries = files;
    if (with_directories && *where != "/") listing.entries.push_back("[..]");
    for (const auto& d : directories) listing.entries.push_back("[" + d + "]");
    return listing;
}

std::optional<std::string> find_file(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const std::string base = name_of(name);
    if (base.empty() || base.find_first_of("*?") != std::string::npos) {
        // A pattern finds the first matching file, in listing order.
        auto listing = plan_listing(name, false);
        if (!listing || listing->entries.empty()) return std::nullopt;
        return listing->entries.front();
    }
    return find_entry(directory_of(name), base, EntryKind::File);
}

}  // namespace platform
