// The main window's own messages: creation with its seven children and the
// driver, the button layout at every paint, and the release at the end.

#include "app/main_window.h"

#include "driver/ct_voice.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "view/layout.h"
#include "view/waveform.h"

LRESULT CreateMainWindow(HWND hwnd) {
    // Recorded first: Init's message boxes and the command it may send
    // belong to this window.
    hWnd = hwnd;
    hInst = GetWindowWord(hwnd, GWW_HINSTANCE);

    hwndbutton[0] = CreateWindow("BUTTON", "Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0,
                                 0, hwnd, ID_PLAY, hInst, nullptr);
    hwndbutton[1] = CreateWindow("BUTTON", "Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0,
                                 0, hwnd, ID_STOP, hInst, nullptr);
    hwndbutton[2] = CreateWindow("BUTTON", "Record", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0,
                                 0, hwnd, ID_RECORD, hInst, nullptr);
    hwndbutton[3] = CreateWindow("BUTTON", "Pause", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0,
                                 0, hwnd, ID_PAUSE, hInst, nullptr);
    hwndscroll = CreateWindow("SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0,
                              hwnd, ID_SCROLL, hInst, nullptr);
    hwndstatic = CreateWindow("STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_RIGHT, 0, 0, 0, 0, hwnd,
                              ID_RATE, hInst, nullptr);
    // Hidden until a recording is prepared.
    hwndbutton[4] = CreateWindow("BUTTON", "Start", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd,
                                 ID_START, hInst, nullptr);

    // Real mode has no DPMI host to call the driver through; WINMAIN
    // refuses to run there once the window exists, so nothing is loaded.
    if (GetWinFlags() & WF_PMODE) Init();
    return 0;
}

LRESULT PaintMainWindow(HWND hwnd) {
    PAINTSTRUCT ps;
    TEXTMETRIC tm;
    RECT rect;

    HDC hdc = BeginPaint(hwnd, &ps);
    GetTextMetrics(hdc, &tm);
    xchar = LOBYTE(static_cast<WORD>(tm.tmAveCharWidth));
    ychar = LOBYTE(static_cast<WORD>(tm.tmHeight));
    GetClientRect(hwnd, &rect);
    xsize = static_cast<WORD>(rect.right - rect.left);
    ysize = static_cast<WORD>(rect.bottom - rect.top);

    for (int i = 0; i < 5; i++) {
        BUTTONPLACE place = ButtonPlace(i, xsize, ysize);
        MoveWindow(hwndbutton[i], place.x, place.y, place.cx, place.cy, TRUE);
    }
    PaintWaveform(hdc);

    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT DestroyMainWindow(HWND hwnd) {
    // Only a block Init allocated is released; it was locked, so it is
    // unlocked first.
    if (dwDosMemoryDriver) {
        UnlockSegment(hDosMemoryDriver);
        GlobalDosFree(wDriverSelector);
        dwDosMemoryDriver = 0;
        wDriverSelector = 0;
        hDosMemoryDriver = 0;
        lpVoiceDriver = {};
        wpStatusWord = {};
    }
    PostQuitMessage(0);
    return 0;
}
