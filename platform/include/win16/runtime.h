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
