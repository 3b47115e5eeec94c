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
    if (host() == this) set_host(nullptr);
}

void HeadlessHost::answer_message_boxes(std::initializer_list<int> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void HeadlessHost::then(std::function<void()> action) {
    actions_.push_back(std::move(action));
}

void HeadlessHost::wait_for_input(std::optional<std::uint32_t> deadline_ms) {
    if (actions_.empty() && idle_clock_ && deadline_ms) {
        if (static_cast<std::int32_t>(*deadline_ms - idle_clock_->now_ms()) > 0)
            idle_clock_->set_ms(*deadline_ms);
        return;
    }
    if (actions_.empty())
        throw ScriptError("the program waits for input, but the test scripted no more");
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action();
}

int HeadlessHost::message_box(const MessageBoxRequest& request) {
    int answer = first_button(request.flags);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
        const std::vector<int> buttons = message_box_buttons(request.flags);
        if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
            throw ScriptError("scripted answer " + std::to_string(answer) +
                              " is no button of the box \"" + request.text + "\"");
    }
    const bool owner_enabled =
        IsWindow(request.owner) && IsWindowEnabled(top_level_of(request.owner));
    shown_.push_back(
        {request.owner, request.text, request.caption, request.flags, answer, owner_enabled});
    return answer;
}

RecordingSurface& HeadlessHost::drawing(HWND hwnd) {
    auto& surface = surfaces_[hwnd];
    if (!surface) surface = std::make_unique<RecordingSurface>();
    return *surface;
}

void HeadlessHost::window_created(HWND hwnd) {
    surfaces_.erase(hwnd);
}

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

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void HeadlessHost::on_dialog(const std::string& template_name, std::function<void(HWND)> script) {
    dialog_scripts_.emplace(upper_ascii(template_name), std::move(script));
}

void HeadlessHost::dialog_started(HWND dialog, const std::string& template_name) {
    dialogs_.push_back(template_name);
    auto it = dialog_scripts_.find(upper_ascii(template_name));
    if (it == dialog_scripts_.end()) return;
    auto script = std::move(it->second);
    dialog_scripts_.erase(it);
    script(dialog);
}

}  // namespace platform
