// findfirst over the directory search, and filekind.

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
    // A failed stat does not fail the search: the name is still returned, with a size of zero.
    block->ff_fsize = ::stat(where.c_str(), &st) == 0 ? static_cast<LONG>(st.st_size) : 0;
    // A name too long for ff_name is cut to fit, and the terminator is kept.
    std::snprintf(block->ff_name, sizeof block->ff_name, "%s", name.c_str());
    return 0;
}

int filekind(const char* path) {
    if (!path || !*path) return FK_MISSING;
    struct stat st;
    // stat follows links, so a link whose target is gone fails here; lstat then looks at the link
    // itself.
    if (::stat(path, &st) != 0) {
        // The name is there, but as a link that leads nowhere.
        struct stat link;
        return ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) ? FK_BADLINK : FK_MISSING;
    }
    if (S_ISREG(st.st_mode)) return FK_FILE;
    if (S_ISDIR(st.st_mode)) return FK_DIRECTORY;
    if (S_ISFIFO(st.st_mode)) return FK_FIFO;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FK_DEVICE;
    // What is left after the tests above is reported as a socket.
    return FK_SOCKET;
}
