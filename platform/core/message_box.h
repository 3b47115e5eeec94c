// What a modal box does to its owner, for message boxes and modal dialogs.
// Main thread only.
#pragma once

#include "win16/types.h"

namespace platform {

// Keeps a modal box's owner (its top-level window) from taking input: it
// is disabled for the guard's life, or until restore(), and enabled again
// only if it was enabled before.
class OwnerDisabled {
  public:
    explicit OwnerDisabled(HWND owner);
    ~OwnerDisabled() { restore(); }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;
    void restore();

  private:
    HWND owner_ = 0;
};

}  // namespace platform
