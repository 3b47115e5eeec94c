// WNDPROC: every message of the main window, each to its handler.

#include "app/commands.h"
#include "app/main_window.h"
#include "dialogs/about_dialog.h"
#include "dialogs/hardware_settings_dialog.h"
#include "dialogs/data_settings_dialog.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "resources/resources.h"
#include "view/rate_control.h"

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Arrives inside WINMAIN's CreateWindow, before that call has returned a handle, so the
        // handler records hwnd itself. Its 0 lets creation go on; -1 would make CreateWindow fail.
        case WM_CREATE:
            return CreateMainWindow(hwnd);
        case WM_DESTROY:
            return DestroyMainWindow(hwnd);
        case WM_PAINT:
            return PaintMainWindow(hwnd);
        case WM_COMMAND:
            // In Win16 wParam is the bare identifier, so a button click, a menu choice and a
            // SendMessage with lParam 0 all take the same path.
            return DoCommand(hwnd, wParam, GetMenu(hwnd));
        case WM_TIMER:
            RecordTimer(hwnd);
            return DefWindowProc(hwnd, message, wParam, lParam);
        // CloseVoice comes first: DefWindowProc destroys the window, which sends WM_DESTROY within
        // the same call, and DestroyMainWindow then frees the driver's memory block.
        case WM_CLOSE:
            CloseVoice(hwnd);
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_HSCROLL:
            return ScrollRate(wParam, lParam);
        case ctvoice::kCardFailsMessage:
            CardFails(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The command table: one case per identifier, each calling its command's
// handler; the result is 0 for every command.  Identifiers without a
// command (5 and 6, the scroll bar and the rate text, among them) do
// nothing.
LRESULT DoCommand(HWND hwnd, WPARAM wParam, HMENU hMenu) {
    switch (wParam) {
        case ID_PLAY:
            PlayVoice(hwnd);
            break;
        // Other commands send this one too: SendMessage re-enters WNDPROC and returns only when
        // StopVoice has, so Open goes on to New after it.
        case ID_STOP:
            StopVoice(hwnd, hMenu);
            break;
        case ID_RECORD:
            RecordVoice(hwnd, hMenu);
            break;
        case ID_PAUSE:
            PauseVoice(hwnd);
            break;
        case ID_START:
            StartRecording(hwnd);
            break;
        case IDM_OPEN:
            OpenFile(hwnd);
            break;
        case IDM_SAVE:
            SaveFile(hwnd);
            break;
        case IDM_SAVEAS:
            SaveFileAs(hwnd);
            break;
        case IDM_EXIT:
            ExitProgram(hwnd);
            break;
        case IDM_UNDO:
        case IDM_CUT:
        case IDM_COPY:
        case IDM_PASTE:
            NotYetAvailable(hwnd);
            break;
        case IDM_HARDWARE:
            HardwareSettings(hwnd);
            break;
        case IDM_DATAFILE:
            DataSettings(hwnd);
            break;
        case IDM_ABOUT:
            AboutBox(hwnd);
            break;
        default:
            break;
    }
    // After Exit the window may be gone, since ExitProgram sends WM_CLOSE from inside this call;
    // hwnd must not be used past the switch.
    return 0;
}
