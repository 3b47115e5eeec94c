// findfirst over the directory search.

#include <sys/stat.h>

#include <cstdio>

#include "dir_listing.h"
#include "win16/runtime.h"

int findfirst(const char* path, ffblk* block, int) {
    if (!path || !block) return -1;
    auto found = platform::find_file(path);
    if (!found) return -1;
    std::string name = *found;
    std::string full = path;
    auto slash = full.rfind('/');
    std::string where = slash == std::string::npos ? name : full.substr(0, slash + 1) + name;
    struct stat st;
    block->ff_attrib = 0;
    block->ff_fsize = ::stat(where.c_str(), &st) == 0 ? static_cast<LONG>(st.st_size) : 0;
    std::snprintf(block->ff_name, sizeof block->ff_name, "%s", name.c_str());
    return 0;
}
