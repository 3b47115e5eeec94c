// The program's main window as WINMAIN makes it, for tests and probes that
// run the program without its message loop: the class "Vanto" with the menu
// VANTO, and the window created maximised (its creation loads the driver);
// or the same window without a driver, for what needs no card; and a voice
// image as Open leaves it.
#pragma once

#include <vector>

#include "app/main_window.h"
#include "platform/host.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_image.h"
#include "win16.h"

namespace corvane_test {

// The class WINMAIN registers.  A probe may put its own procedure in front
// of WNDPROC.
inline BOOL RegisterProgramClass(HINSTANCE instance, WNDPROCFN procedure = WNDPROC) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = "VANTO";
    wc.lpszClassName = szClassName;
    return RegisterClass(&wc);
}

// 0 when the class or the window cannot be made.
inline HWND CreateProgramWindow(HINSTANCE instance) {
    if (!RegisterProgramClass(instance)) return 0;
    return CreateWindow(szClassName, "Corvane", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
}

// The main window with its children, not yet shown, at width x height:
// made in real mode, where its creation loads no driver, so nothing here
// plays.  0 when the class or the window cannot be made.
inline HWND CreateProgramWindowWithoutDriver(HINSTANCE instance, int width, int height,
                                             WNDPROCFN procedure = WNDPROC) {
    if (!RegisterProgramClass(instance, procedure)) return 0;
    platform::set_win_flags(0);
    CreateWindow(szClassName, "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, width, height, 0, 0, instance,
                 nullptr);
    platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
    return hWnd;
}

// A VOC file's bytes as the program's voice image, loaded and saved; false
// when they are no image of one segment that SetPointers takes.
inline bool LoadVoiceImage(const std::vector<unsigned char>& file) {
    if (file.size() < 27 || file.size() > 0x10000) return false;
    dwDosMemoryData = GlobalDosAlloc(static_cast<DWORD>(file.size()));
    if (!dwDosMemoryData) return false;
    wDataSelector = LOWORD(dwDosMemoryData);
    hDosMemoryData = LockSegment(wDataSelector);
    lpVoiceData = MAKELP<char>(wDataSelector, 0);
    _fmemcpy(lpVoiceData, file.data(), file.size());
    bVocFile = 1;
    lFileLength = static_cast<LONG>(file.size());
    if (SetPointers() != 1) return false;
    bDataFileLoaded = 1;
    bDataSaved = 1;
    return true;
}

}  // namespace corvane_test
