// Message boxes as real windows.  The box is modal to its owner and runs
// a nested loop: `serve` is called until the box is answered or a quit
// message is pending, and it keeps the program's queue served (paint and
// timer messages go on) and Qt's events flowing.  Main thread only.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/host.h"

namespace platform {

// Returns the identifier of the button chosen (IDOK, IDCANCEL, ...).  The
// buttons, the default and the keys' answers are the core's
// (message_box_layout); closing the box answers as Escape does, and a box
// Escape does not answer cannot be closed.  A pending quit ends the box
// with its quit_answer() and is left pending.
int run_message_box(const MessageBoxRequest& request, QWidget* owner,
                    const std::function<void()>& serve);

}  // namespace platform
