// "EDIT": a single-line edit box.  The user's typing (from the host's
// input) and the program's WM_SETTEXT both change the text and tell the
// parent with EN_CHANGE.  EM_LIMITTEXT bounds what the user can type, not
// what the program sets.

#include "platform/controls/edit.h"

#include <algorithm>
#include <cstring>

#include "../string_params.h"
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

std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// The first `count` characters of a UTF-8 text, never half a character.
std::string first_characters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) return text.substr(0, i);
    }
    return text;
}

}  // namespace

// The limit bounds what the user adds: a text the program made longer
// stays as long as it is, and deleting from it keeps the rest.
void set_typed_text(HWND edit, const std::string& text) {
    EditState* state = control_state<EditState>(edit);
    Window* window = find_window(edit);
    if (!state || !window) return;
    const std::size_t room = std::max<std::size_t>(static_cast<std::size_t>(state->limit), characters(window->text));
    window->text = first_characters(text, room);
    notify_changed(edit, WindowChange::Text);
}

std::optional<EditView> edit_view(HWND hwnd) {
    const EditState* state = control_state<EditState>(hwnd);
    if (!state) return std::nullopt;
    return EditView{state->limit};
}

}  // namespace platform
