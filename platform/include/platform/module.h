// Modules: what the loader knows of a program, its resource table.  The
// program's start-up (or a test) loads the module and passes the instance
// handle to WINMAIN.  Main thread only.
#pragma once

#include <span>

#include "win16/resources.h"

namespace platform {

// The table must outlive the module (a static table of the program).
// Returns the instance handle.
HINSTANCE load_module(std::span<const RESOURCEENTRY> resources);
// The resource of the instance with that type and name (letters without
// regard to case, or a MAKEINTRESOURCE number); nullptr when there is none.
const RESOURCEENTRY* find_resource(HINSTANCE instance, UINT type, LPCSTR name);

}  // namespace platform
