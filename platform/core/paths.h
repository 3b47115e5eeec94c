// Path helpers of the file layer, shared with the directory calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The entry of `directory` named `name`: the exact name when it exists,
// else the first whose name matches without regard to ASCII letter case
// (DOS names are not case-sensitive; Linux names are).
std::optional<std::string> find_entry(const std::string& directory, const std::string& name);
// Resolves a path whose last component may differ in letter case.
std::optional<std::string> resolve_path(const std::string& path);
// Where a bare file name is looked for, in order.
std::vector<std::string> search_directories();

}  // namespace platform
