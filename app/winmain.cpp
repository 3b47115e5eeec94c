// WINMAIN: the class, the one instance, the maximised main window, the
// refusal of real mode, the file named on the command line and the message
// loop.

#include "app/commands.h"
#include "app/main_window.h"
#include "resources/resources.h"
#include "state/shared.h"

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow) {
    MSG msg;
    WNDCLASS wndclass;

    if (!hPrevInstance) {
        wndclass.style = CS_HREDRAW | CS_VREDRAW;
        wndclass.lpfnWndProc = WNDPROC;
        wndclass.cbClsExtra = 0;
        wndclass.cbWndExtra = 0;
        wndclass.hInstance = hInstance;
        wndclass.hIcon = LoadIcon(hInstance, "VANTO");
        wndclass.hCursor = LoadCursor(0, IDC_ARROW);
        wndclass.hbrBackground = GetStockObject(WHITE_BRUSH);
        wndclass.lpszMenuName = "VANTO";
        wndclass.lpszClassName = szClassName;
        if (!RegisterClass(&wndclass)) return 0;
    } else {
        // hWnd is still 0 here: the box has no owner.
        MessageBox(hWnd, "Only one copy of this program will run at a time!", "Corvane Error",
                   MB_ICONHAND | MB_OK);
        return 0;
    }

    hWnd = CreateWindow(szClassName, "Corvane", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, nullptr);
    // Without a main window there is nothing to run: no loop without a window.
    if (!hWnd) return 0;

    // Maximised whatever nCmdShow asks; the first paint runs now.
    ShowWindow(hWnd, SW_SHOWMAXIMIZED);
    UpdateWindow(hWnd);

    if (!(GetWinFlags() & WF_PMODE)) {
        MessageBox(hWnd, "This program will not run in Windows Real mode!", "Corvane Error",
                   MB_ICONHAND | MB_OK);
        return 0;
    }

    // A file named on the command line, as a file manager's double click
    // starts the program with, opens as File > Open would after its dialog.
    if (lpszCmdParam && lpszCmdParam[0]) OpenFileNamed(hWnd, lpszCmdParam);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
