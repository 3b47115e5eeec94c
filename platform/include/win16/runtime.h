// The C run-time helpers the program calls beyond the standard library.
// getcwd and chdir are the host's own; on Linux a path has no drive part.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "win16/types.h"

// Length of an open file in bytes, -1 on error.
LONG filelength(int handle);
// Converts `value` to text in `radix` (2 to 36) into `buffer`; returns it.
char* ltoa(LONG value, char* buffer, int radix);
// Upper-cases the ASCII letters of `text` in place; other bytes stay.
char* strupr(char* text);
// Compares at most `count` characters, ASCII letters without regard to case.
int strnicmp(const char* a, const char* b, std::size_t count);

// The result record of findfirst.  ff_name holds the name as the file
// system stores it, which may be longer than DOS's 8.3.
struct ffblk {
    BYTE ff_attrib = 0;
    LONG ff_fsize = 0;
    char ff_name[256] = {};
};
constexpr int FA_NORMAL = 0x00;

// Looks for an ordinary file (no directory) named `path`, relative to the
// current directory, ASCII letters without regard to case (an exact-case
// match first).  Returns 0 and fills `block` when one is found, else -1.
int findfirst(const char* path, ffblk* block, int attrib);

// What a name is on the disk, through symbolic links: nothing, an ordinary
// file, a directory, a FIFO, a device, a socket, or a symbolic link that
// leads to nothing (its target missing, or links that loop).  The name is
// taken letter for letter, relative names in the current directory.
constexpr int FK_MISSING = 0;
constexpr int FK_FILE = 1;
constexpr int FK_DIRECTORY = 2;
constexpr int FK_FIFO = 3;
constexpr int FK_DEVICE = 4;
constexpr int FK_SOCKET = 5;
constexpr int FK_BADLINK = 6;
int filekind(const char* path);
