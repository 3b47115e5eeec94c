// The directory listing behind DlgDirList and the file search behind
// findfirst, on the host's file system.  No drive letters exist here; the
// separator is '/'; names keep their letter case, while patterns and name
// searches match ASCII letters without regard to case (an exact-case match
// wins).  Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// DOS-style wildcard match: '*' any run of characters, '?' any one byte
// (of a UTF-8 name, so not a whole non-ASCII letter); "*.*" matches every
// name, as it did on DOS.  Linear in name length times pattern length.
bool matches_pattern(const std::string& name, const std::string& pattern);

struct DirListing {
    std::string directory;             // absolute, to become current
    std::string pattern;               // the pattern's file-name part, upper-cased
    std::vector<std::string> entries;  // files, then "[..]" and "[subdir]"
};

// Plans the listing of `search` relative to the current directory: a
// pattern may have a directory in front of its file-name part; one without
// wildcards must name a directory, which is then listed with "*.*".
// Returns nothing when the directory does not exist, or when a pattern
// without wildcards names no directory (an empty one names none).  Lists
// ordinary files, and subdirectories only when `with_directories` is set;
// hidden ("." names) entries, FIFOs and devices are left out.
std::optional<DirListing> plan_listing(const std::string& search, bool with_directories);

// The ordinary file (no directory, FIFO or device) named `name`, relative
// to the current directory; the found name without its directory.
std::optional<std::string> find_file(const std::string& name);

}  // namespace platform
