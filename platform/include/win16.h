// The Windows-like layer that the program is written against.
#pragma once

#include "win16/dialog.h"
#include "win16/dpmi.h"
#include "win16/farptr.h"
#include "win16/gdi.h"
#include "win16/kernel.h"
#include "win16/resources.h"
#include "win16/runtime.h"
#include "win16/types.h"
#include "win16/user.h"
#include "win16/wsprintf.h"
