// Messages that devices post from threads of their own.  In Windows a
// driver's interrupt handler may call PostMessage and nothing else; here a
// device's thread does the same through post_message_from_device, and the
// program's loop takes the message in its turn on the main thread, after
// the messages posted before it.
#pragma once

#include <functional>
#include <vector>

#include "win16/types.h"
#include "win16/user.h"

namespace platform {

// Any thread; never blocks for long.  The message reaches hwnd's window
// procedure through the message loop, or nowhere when hwnd is gone by
// then.
void post_message_from_device(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Main thread: what devices posted since the last call, oldest first.
std::vector<MSG> take_device_messages();
// Drops whatever devices posted and was not taken (tests' resets).
void forget_device_messages();

// How a host's wait for input is ended from another thread (a host that
// waits must set one; nullptr removes it).  A device's post calls it, and
// setting it waits for a call in progress to finish.  Main thread.
void set_device_wake(std::function<void()> wake);

}  // namespace platform
