// Message boxes as real windows.  The box is modal to its owner and runs
// a nested loop: `serve` is called until the box is answered, and it
// keeps the program's queue served (paint and timer messages go on) and
// Qt's events flowing.  Main thread only.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/host.h"

namespace platform {

// Returns the identifier of the button chosen (IDOK, IDCANCEL, ...).
// Closing the box answers as Escape does: Cancel where there is one, else
// the only button.
int run_message_box(const MessageBoxRequest& request, QWidget* owner,
                    const std::function<void()>& serve);

}  // namespace platform
