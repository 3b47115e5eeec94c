/*
 * Plays the user and the screen for tests: it answers waits, message boxes and dialogs from
 * scripts and records what was shown. Each wait runs the next queued action, each box takes from
 * the queued answers, and a dialog looks up its script by template name. The scripts must be
 * queued before the program reaches the point that uses them. A wait with nothing scripted throws
 * ScriptError, unless an idle clock and a deadline let time pass instead.
 */
#include <algorithm>
#include <initializer_list>

#include "platform/headless.h"
#include "platform/window_view.h"
#include "win16/user.h"

namespace platform {

HeadlessHost::HeadlessHost() {
    set_host(this);
}

HeadlessHost::~HeadlessHost() {
    // Steps down only if it is still the current host, so one set later is not removed by this
    // one's end.
    if (host() == this) set_host(nullptr);
}

// Adds to the end, so answers from several calls are used in the order given.
void HeadlessHost::answer_message_boxes(std::initializer_list<BoxAnswer> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void HeadlessHost::then(std::function<void()> action) {
    actions_.push_back(std::move(action));
}

void HeadlessHost::wait_for_input(std::optional<std::uint32_t> deadline_ms) {
    // Scripted actions come before the clock; time moves only once they have run out.
    if (actions_.empty() && idle_clock_ && deadline_ms) {
        // The signed difference works across the wrap of the 32-bit clock: deadline 0x10 at time
        // 0xFFFFFFF0 is 32 ms ahead. A deadline already reached leaves the clock alone.
        if (static_cast<std::int32_t>(*deadline_ms - idle_clock_->now_ms()) > 0)
            idle_clock_->set_ms(*deadline_ms);
        return;
    }
    if (actions_.empty())
        throw ScriptError("the program waits for input, but the test scripted no more");
    // Taken off the queue before it runs, because the action may queue more or lead to another
    // wait.
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action();
}

// With nothing scripted the box answers as if Enter were pressed. Once a script has begun, running
// out of keys before one answers is an error instead.
int HeadlessHost::scripted_answer(const MessageBoxRequest& request) {
    const MessageBoxLayout layout = message_box_layout(request.flags);
    if (answers_.empty()) return layout.answer_to(DialogKey::Enter);
    while (!answers_.empty()) {
        const BoxAnswer scripted = answers_.front();
        answers_.pop_front();
        if (const DialogKey* key = std::get_if<DialogKey>(&scripted)) {
            // An answer of 0 means that the key does not close this box; the key is used up all
            // the same.
            if (const int answer = layout.answer_to(*key)) return answer;
            continue;  // the box stays open for the next step
        }
        const int button = std::get<int>(scripted);
        if (std::find(layout.buttons.begin(), layout.buttons.end(), button) == layout.buttons.end())
            throw ScriptError("scripted answer " + std::to_string(button) +
                              " is no button of the box \"" + request.text + "\"");
        return button;
    }
    throw ScriptError("the keys scripted for the box \"" + request.text + "\" do not answer it");
}

// While a quit is pending the box takes its quit answer and leaves the script untouched. A box
// whose script throws is not recorded.
int HeadlessHost::message_box(const MessageBoxRequest& request) {
    const int answer =
        quit_pending() ? message_box_layout(request.flags).quit_answer() : scripted_answer(request);
    // Notes whether the owner's top-level window was enabled at the time of the box; without a
    // valid owner this is false.
    const bool owner_enabled =
        IsWindow(request.owner) && IsWindowEnabled(top_level_of(request.owner));
    shown_.push_back(
        {request.owner, request.text, request.caption, request.flags, answer, owner_enabled});
    return answer;
}

// Made on first use and kept for the handle until window_created drops it, after which an old
// reference is no longer valid.
RecordingSurface& HeadlessHost::drawing(HWND hwnd) {
    auto& surface = surfaces_[hwnd];
    if (!surface) surface = std::make_unique<RecordingSurface>();
    return *surface;
}

void HeadlessHost::window_created(HWND hwnd) {
    // Handles can come round again, so a new window must not inherit the drawing of an earlier
    // one.
    surfaces_.erase(hwnd);
}

// Maximizing gives the whole screen and minimizing an empty client area; other commands keep the
// size. ShowWindow stores what is returned here.
Size HeadlessHost::show_top_level(HWND hwnd, int show_command, Size client) {
    Size result = client;
    if (show_command == SW_SHOWMAXIMIZED)
        result = screen_;
    else if (show_command == SW_SHOWMINIMIZED || show_command == SW_MINIMIZE ||
             show_command == SW_SHOWMINNOACTIVE)
        result = Size{0, 0};
    shows_.push_back({hwnd, show_command, result});
    return result;
}

std::optional<int> HeadlessHost::system_metric(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return screen_.width;
        case SM_CYSCREEN:
            return screen_.height;
        default:
            return std::nullopt;
    }
}

namespace {

// Has the same name and parameters as the function in window_manager.h; including that header here
// would make the calls ambiguous.
std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void HeadlessHost::on_dialog(const std::string& template_name, std::function<void(HWND)> script) {
    dialog_scripts_.emplace(upper_ascii(template_name), std::move(script));
}

// The name is recorded as given even when no script waits for it; just the lookup ignores case.
void HeadlessHost::dialog_started(HWND dialog, const std::string& template_name) {
    dialogs_.push_back(template_name);
    auto it = dialog_scripts_.find(upper_ascii(template_name));
    if (it == dialog_scripts_.end()) return;
    // Moved out and erased before it runs, so it runs once, and a dialog opened from within the
    // script cannot start it again.
    auto script = std::move(it->second);
    dialog_scripts_.erase(it);
    script(dialog);
}

}  // namespace platform
