// The program's entry and its main window: WINMAIN, the window procedure
// WNDPROC and the handlers of the main window's own messages.
#pragma once

#include <win16.h>

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow);
LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The handlers WNDPROC dispatches to.
LRESULT CreateMainWindow(HWND hwnd);
LRESULT PaintMainWindow(HWND hwnd);
LRESULT DestroyMainWindow(HWND hwnd);
LRESULT DoCommand(HWND hwnd, WPARAM wParam, HMENU hMenu);
