// The message loop's side of window timers (timers.cpp).  Main thread only.
#pragma once

#include "win16/user.h"

namespace platform {

// Due timers: fills a WM_TIMER for the first due one and schedules its next
// time; false when none is due.
bool take_due_timer(MSG* msg);

}  // namespace platform
