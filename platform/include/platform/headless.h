// The headless host: everything in memory, for tests without a display.
// A test scripts the answers to message boxes and the user's actions, and
// reads back what the program showed.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform {

// Raised when the program waits for input the test did not script, or when
// a scripted answer is not a button of the box it answers.
class ScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct ShownMessageBox {
    HWND owner = 0;
    std::string text;
    std::string caption;
    UINT flags = 0;
    int answer = 0;
};

class HeadlessHost : public Host {
public:
    HeadlessHost();
    ~HeadlessHost() override;

    // Answers for the next message boxes, in order.  A box with no scripted
    // answer is answered with its first button (IDOK for a plain box).
    void answer_message_boxes(std::initializer_list<int> answers);
    const std::vector<ShownMessageBox>& message_boxes() const { return shown_; }
    int beeps() const { return beeps_; }

    // Steps the "user" takes, one each time the program waits for input.
    void then(std::function<void()> action);
    std::size_t pending_actions() const { return actions_.size(); }

    void wait_for_input(std::optional<std::uint32_t> deadline_ms) override;
    int message_box(const MessageBoxRequest& request) override;
    void beep(UINT type) override { ++beeps_; }

private:
    std::deque<int> answers_;
    std::vector<ShownMessageBox> shown_;
    std::deque<std::function<void()>> actions_;
    int beeps_ = 0;
};

}  // namespace platform
