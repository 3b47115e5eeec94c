// "EDIT": a single-line edit box.  The user's typing (from the host's
// input) and the program's WM_SETTEXT both change the text and tell the
// parent with EN_CHANGE.  EM_LIMITTEXT bounds what the user can type, not
// what the program sets.

#include "platform/controls/edit.h"

#include <algorithm>
#include <string_view>

#include "../string_params.h"
#include "../window_state.h"
#include "dialog_controls.h"

namespace platform {
namespace {

constexpr int kDefaultLimit = 30000;

struct EditState : ControlState {
    int limit = kDefaultLimit;
};

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* state = control_state<EditState>(hwnd);
    if (!state) return 0;
    switch (message) {
        case EM_LIMITTEXT:
            state->limit = wParam == 0 ? kDefaultLimit : wParam;
            notify_changed(hwnd, WindowChange::Control);
            return 0;
        case kEditTypedMessage:
            notify_parent(hwnd, EN_CHANGE);
            return 0;
        case WM_SETTEXT: {
            set_window_text(hwnd, string_param(lParam));
            notify_parent(hwnd, EN_CHANGE);
            return TRUE;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

SystemClassSpec edit_class() {
    return {"EDIT", edit_proc, 0, WHITE_BRUSH, [] { return std::make_unique<EditState>(); }};
}

namespace {

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += !continues_character(c);
    return count;
}

// The first `count` characters of a UTF-8 text, never half a character.
std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!continues_character(text[i]) && seen++ == count) return text.substr(0, i);
    }
    return text;
}

// What stays of the user's edit of `before` into `typed`, which ended at
// `caret`: what the user put in lies between what the two texts share at
// their start, up to the caret, and at their end, from the caret on.  It
// is cut so the whole holds at most `room` characters, as a full box
// refuses a key and a paste into it keeps what fits; the rest of the text
// stays as it was.
std::string bounded_edit(std::string_view before, std::string_view typed, std::size_t caret, std::size_t room) {
    caret = std::min(caret, typed.size());
    const std::size_t shorter = std::min(before.size(), typed.size());
    std::size_t head = 0;
    while (head < std::min(shorter, caret) && before[head] == typed[head]) ++head;
    while (head > 0 && head < before.size() && continues_character(before[head])) --head;
    while (head > 0 && head < typed.size() && continues_character(typed[head])) --head;
    const std::size_t most_tail = std::min(shorter - head, typed.size() - caret);
    std::size_t tail = 0;
    while (tail < most_tail && before[before.size() - 1 - tail] == typed[typed.size() - 1 - tail]) ++tail;
    while (tail > 0 && continues_character(before[before.size() - tail])) --tail;

    const std::string_view kept_head = before.substr(0, head);
    const std::string_view kept_tail = before.substr(before.size() - tail);
    const std::string_view added = typed.substr(head, typed.size() - tail - head);
    const std::size_t kept = characters(kept_head) + characters(kept_tail);
    const std::size_t fits = room > kept ? room - kept : 0;
    std::string result(kept_head);
    result += first_characters(added, fits);
    result += kept_tail;
    return result;
}

}  // namespace

// The limit bounds what the user adds: a text the program made longer
// stays as long as it is, and deleting from it keeps the rest.
bool set_typed_text(HWND edit, const std::string& text, std::size_t caret) {
    EditState* state = control_state<EditState>(edit);
    Window* window = find_window(edit);
    if (!state || !window) return false;
    const std::size_t room = std::max<std::size_t>(static_cast<std::size_t>(state->limit), characters(window->text));
    std::string kept = bounded_edit(window->text, text, caret, room);
    if (kept == window->text) return false;
    window->text = std::move(kept);
    notify_changed(edit, WindowChange::Text);
    return true;
}

std::optional<EditView> edit_view(HWND hwnd) {
    const EditState* state = control_state<EditState>(hwnd);
    if (!state) return std::nullopt;
    return EditView{state->limit};
}

}  // namespace platform
