// Whether another copy of the program runs for this user: each copy holds
// a lock on a file in the user's runtime directory ($XDG_RUNTIME_DIR, or a
// per-user file in /tmp without one) for as long as it runs.  The system
// drops the lock when the process ends, however it ends.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
  public:
    // Tries to take the lock of `program_name` (a plain file name).
    explicit InstanceLock(const std::string& program_name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another process (or another InstanceLock) holds the lock.
    // When the lock file cannot be made at all, no other copy is assumed.
    bool another_copy_running() const { return another_copy_running_; }
    const std::string& lock_path() const { return path_; }

  private:
    int fd_ = -1;
    bool another_copy_running_ = false;
    std::string path_;
};

}  // namespace platform
