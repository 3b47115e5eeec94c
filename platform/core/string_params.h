// Strings in 32-bit lParams.  A native pointer does not fit an LPARAM here,
// so MAKELPSTR registers it in a small ring and hands out a token; a
// control procedure turns the token back into the pointer.  A token stays
// good for the next 255 tokens made, far longer than the call it is made
// for.  Main thread only.
#pragma once

#include "win16/types.h"

namespace platform {

// The string a token names, nullptr for a stale or unknown token.
const char* string_param(LPARAM token);

}  // namespace platform
