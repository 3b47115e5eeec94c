// The texts of the program's messages about names that are there but are
// no file it can read or write, each with "%s" for the name, as the
// program shows them in its error box ("Corvane Error", stop icon).
#pragma once

#include <win16.h>

// By the name's kind (filekind); nullptr for nothing and for a file.
constexpr LPCSTR NotAFileText(int nKind) {
    switch (nKind) {
        case FK_DIRECTORY: return "%s is a directory, not a file!";
        case FK_FIFO: return "%s is a pipe, not a file!";
        case FK_DEVICE: return "%s is a device, not a file!";
        case FK_SOCKET: return "%s is a socket, not a file!";
        case FK_BADLINK: return "%s is a link that leads to no file!";
        default: return nullptr;
    }
}
