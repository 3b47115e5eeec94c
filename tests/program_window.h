// The program's main window as WINMAIN makes it, for tests and probes that
// run the program without its message loop: the class "Vanto" with the menu
// VANTO, and the window created maximised (its creation loads the driver).
#pragma once

#include "app/main_window.h"
#include "resources/resources.h"
#include "win16.h"

namespace corvane_test {

// 0 when the class or the window cannot be made.
inline HWND CreateProgramWindow(HINSTANCE instance) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = instance;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = "VANTO";
    wc.lpszClassName = szClassName;
    if (!RegisterClass(&wc)) return 0;
    return CreateWindow(szClassName, "Corvane", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
}

}  // namespace corvane_test
