// The message spy for tests.

#include <cstdio>

#include "window_manager.h"

namespace platform {

// Registers itself in the window manager as the one current spy, so a newer spy takes the place of
// an older one. The messages it holds can be picked out by window, in their recorded order, and
// their numbers turned into readable names.
MessageSpy::MessageSpy() {
    window_manager().spy = this;
}

MessageSpy::~MessageSpy() {
    // A spy that was replaced must not clear its successor when it ends.
    if (window_manager().spy == this) window_manager().spy = nullptr;
}

std::vector<SpiedMessage> MessageSpy::to(HWND hwnd) const {
    std::vector<SpiedMessage> result;
    for (const SpiedMessage& m : messages_)
        if (m.hwnd == hwnd) result.push_back(m);
    return result;
}

std::string message_name(UINT message) {
    switch (message) {
        case WM_CREATE:
            return "WM_CREATE";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_MOVE:
            return "WM_MOVE";
        case WM_SIZE:
            return "WM_SIZE";
        case WM_ENABLE:
            return "WM_ENABLE";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_CLOSE:
            return "WM_CLOSE";
        case WM_ERASEBKGND:
            return "WM_ERASEBKGND";
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_COMMAND:
            return "WM_COMMAND";
        case WM_SYSCOMMAND:
            return "WM_SYSCOMMAND";
        case WM_TIMER:
            return "WM_TIMER";
        case WM_HSCROLL:
            return "WM_HSCROLL";
        case WM_VSCROLL:
            return "WM_VSCROLL";
        default: {
            char text[16];
            // Padded to at least four digits, so 0x401 reads 0x0401; even eight digits fit the
            // buffer.
            std::snprintf(text, sizeof text, "0x%04X", message);
            return text;
        }
    }
}

}  // namespace platform
