// findfirst over the directory search.

#include <sys/stat.h>

#include <cstdio>

#include "dir_listing.h"
#include "paths.h"
#include "win16/runtime.h"

int findfirst(const char* path, ffblk* block, int) {
    if (!path || !block) return -1;
    auto found = platform::find_file(path);
    if (!found) return -1;
    const std::string& name = *found;
    const std::string where = platform::join_path(platform::directory_of(path), name);
    struct stat st;
    block->ff_attrib = 0;
    block->ff_fsize = ::stat(where.c_str(), &st) == 0 ? static_cast<LONG>(st.st_size) : 0;
    std::snprintf(block->ff_name, sizeof block->ff_name, "%s", name.c_str());
    return 0;
}
