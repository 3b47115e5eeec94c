// A message spy for tests: records every call of a window procedure that
// the window layer makes (sent, or dispatched from a loop), with how deeply
// window procedures were nested when it came.  One spy at a time; main
// thread only.
#pragma once

#include <string>
#include <vector>

#include "win16/user.h"

namespace platform {

struct SpiedMessage {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int depth = 0;        // 1: called from no window procedure
    bool posted = false;  // dispatched from a message loop, else sent
};

class MessageSpy {
  public:
    MessageSpy();
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    const std::vector<SpiedMessage>& messages() const { return messages_; }
    // The messages one window received, in order.
    std::vector<SpiedMessage> to(HWND hwnd) const;
    void clear() { messages_.clear(); }

    void record(const SpiedMessage& message) { messages_.push_back(message); }

  private:
    std::vector<SpiedMessage> messages_;
};

// The name of a message for failure output ("WM_COMMAND"), else its number.
std::string message_name(UINT message);

}  // namespace platform
