// Path helpers of the file layer, shared with the directory calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// "directory/name"; a name alone for the current directory (".").
std::string join_path(const std::string& directory, const std::string& name);
// The directory part of a path ("." when it has none, "/" at the root) and
// its last component.
std::string directory_of(const std::string& path);
std::string name_of(const std::string& path);
bool path_exists(const std::string& path);
bool is_directory(const std::string& path);

enum class EntryKind { Any, File };
// The entry of `directory` named `name`: the exact name when it exists,
// else, of those whose names match without regard to ASCII letter case
// (DOS names are not case-sensitive; Linux names are), the first in byte
// order.  With EntryKind::File only an ordinary file counts (or a symbolic
// link to one): no directory, FIFO or device.
std::optional<std::string> find_entry(const std::string& directory, const std::string& name,
                                      EntryKind kind = EntryKind::Any);
// Where a bare file name is looked for, in order: the current directory,
// the XDG data directories' corvane/ (XDG_DATA_HOME, else
// ~/.local/share; then XDG_DATA_DIRS, else /usr/local/share and
// /usr/share), share/corvane under the program's directory's parent, the
// program's directory, then PATH.
std::vector<std::string> search_directories();
// The user's own data directory for the program (XDG_DATA_HOME's corvane/,
// else ~/.local/share/corvane), the first place after the current directory
// that a bare name is looked for; none without either variable.
std::optional<std::string> user_data_directory();

}  // namespace platform
