// The core's window table, shared by the files of the window layer.  Not
// seen by the program.  Main thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "win16/user.h"

namespace platform {

struct WindowClass {
    WNDCLASS info;
    std::string name;
    std::string menu_name;
};

struct Window {
    HWND hwnd = 0;
    const WindowClass* window_class = nullptr;
    WNDPROCFN proc = nullptr;
    HWND parent = 0;  // for a top-level window: its owner
    WORD id = 0;
    DWORD style = 0;
    HINSTANCE instance = 0;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    bool destroying = false;
    std::vector<HWND> children;
};

struct WindowManager {
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by upper-cased name
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::deque<MSG> posted;
    bool quit_posted = false;
    int quit_code = 0;
    HWND next_handle = 0x0100;
};

WindowManager& window_manager();
Window* find_window(HWND hwnd);
std::string upper_ascii(std::string text);

}  // namespace platform
