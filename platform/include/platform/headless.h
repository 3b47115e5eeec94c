// The headless host: everything in memory, for tests without a display.
// A test scripts the answers to message boxes and the user's actions, and
// reads back what the program showed and drew.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/host.h"
#include "platform/recording_surface.h"

namespace platform {

// Raised when the program waits for input the test did not script, or when
// a scripted answer is not a button of the box it answers.
class ScriptError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A scripted answer to a message box: the identifier of the button the
// "user" clicks, or a key pressed at the box, which the box answers as its
// layout says (message_box_layout).
using BoxAnswer = std::variant<int, DialogKey>;

struct ShownMessageBox {
    HWND owner = 0;
    std::string text;
    std::string caption;
    UINT flags = 0;
    int answer = 0;              // 0 when a quit message ended a box Escape does not answer
    bool owner_enabled = false;  // whether the owner could take input meanwhile
};

struct ShownWindow {
    HWND hwnd = 0;
    int show_command = 0;
    Size client;  // the client size it got
};

class HeadlessHost : public Host {
  public:
    HeadlessHost();
    ~HeadlessHost() override;

    // Answers for the next message boxes, in order.  A key the box does not
    // answer (Escape at a Yes/No box) leaves it open for the next scripted
    // answer.  A box with no scripted answer is answered as Enter would,
    // with its default button.  While a quit message is pending a box
    // answers its quit answer at once and takes no scripted answer.
    void answer_message_boxes(std::initializer_list<BoxAnswer> answers);
    const std::vector<ShownMessageBox>& message_boxes() const { return shown_; }
    int beeps() const { return beeps_; }

    // Steps the "user" takes, one each time the program waits for input.
    // The platform's input calls (platform/input.h) click, choose and close.
    void then(std::function<void()> action);
    std::size_t pending_actions() const { return actions_.size(); }
    // A script for the next dialog made from the named template: it runs
    // once the dialog has had its WM_INITDIALOG, with the dialog's handle,
    // and may act at once (the platform's input calls post) or add steps.
    void on_dialog(const std::string& template_name, std::function<void(HWND)> script);
    // The templates of the dialogs that ran, in order.
    const std::vector<std::string>& dialogs() const { return dialogs_; }
    void dialog_started(HWND dialog, const std::string& template_name) override;

    // When the program waits for a timer and no step is scripted, moves the
    // clock on to the timer's time instead of failing the test.
    void run_clock_when_idle(TestClock* clock) { idle_clock_ = clock; }

    // The screen: a maximised window's client area gets this size.
    void set_screen_size(Size size) { screen_ = size; }
    const std::vector<ShownWindow>& shown_windows() const { return shows_; }

    // What the program drew on a window's client area.
    RecordingSurface& drawing(HWND hwnd);
    // The changes the core reported, in order.
    const std::vector<std::pair<HWND, WindowChange>>& changes() const { return changes_; }
    void clear_changes() { changes_.clear(); }

    void wait_for_input(std::optional<std::uint32_t> deadline_ms) override;
    int message_box(const MessageBoxRequest& request) override;
    void beep(UINT type) override { ++beeps_; }
    void window_created(HWND hwnd) override;
    void window_changed(HWND hwnd, WindowChange what) override {
        changes_.emplace_back(hwnd, what);
    }
    Size show_top_level(HWND hwnd, int show_command, Size client) override;
    Surface* surface(HWND hwnd) override { return &drawing(hwnd); }
    std::optional<int> system_metric(int index) override;

  private:
    int scripted_answer(const MessageBoxRequest& request);

    std::deque<BoxAnswer> answers_;
    std::multimap<std::string, std::function<void(HWND)>> dialog_scripts_;
    std::vector<std::string> dialogs_;
    std::vector<ShownMessageBox> shown_;
    std::deque<std::function<void()>> actions_;
    int beeps_ = 0;
    TestClock* idle_clock_ = nullptr;
    Size screen_{640, 480};
    std::vector<ShownWindow> shows_;
    std::vector<std::pair<HWND, WindowChange>> changes_;
    std::map<HWND, std::unique_ptr<RecordingSurface>> surfaces_;
};

}  // namespace platform
