// The program's main window on the Qt host with a voice in memory, for the
// real-window test of Settings > Data File: a ".VOC" image of 2,000 samples
// at 8,000 Hz (time constant 131), packing format 0, as Open leaves it.
// The window is the program's own (WNDPROC, the menu VANTO), made without
// a driver: nothing here plays.  The main window and the dialog the menu
// opens are the program's; only the start and the end are the probe's.
//
// On SIGUSR1 the probe prints what the voice holds then, one "key value"
// line each, and ends its loop:
//   rate <lSamplingRate>
//   format <bPackingFormat>
//   sr <the block's time constant>
//   attr <the block's DataAttr1>
//   saved <bDataSaved>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "platform/host.h"
#include "platform/module.h"
#include "platform/qt_host.h"
#include "program_window.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_image.h"

namespace {

volatile std::sig_atomic_t report_asked = 0;

void AskReport(int) { report_asked = 1; }

// Not the recording timer (1), which WNDPROC serves.
constexpr UINT kReportTimer = 99;

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kReportTimer) {
        if (report_asked) {
            KillTimer(hwnd, kReportTimer);
            PostQuitMessage(0);
        }
        return 0;
    }
    return WNDPROC(hwnd, message, wParam, lParam);
}

std::vector<unsigned char> VoiceFile() {
    std::vector<unsigned char> file(26);
    std::memcpy(file.data(), "Creative Voice File\x1A", 20);
    file[20] = 26, file[22] = 0x0A, file[23] = 0x01, file[24] = 0x29, file[25] = 0x11;
    constexpr int samples = 2000;
    const unsigned char block[] = {1, (samples + 2) & 0xFF, (samples + 2) >> 8, 0, 131, 0};
    file.insert(file.end(), std::begin(block), std::end(block));
    for (int i = 0; i < samples; ++i) file.push_back(static_cast<unsigned char>(128 + ((i / 10) % 2 ? 60 : -60)));
    file.push_back(0);
    return file;
}

// The image in DOS memory as ReadVoiceData and Open leave it.
bool LoadVoice() {
    if (!corvane_test::LoadVoiceImage(VoiceFile())) return false;
    std::strcpy(szFileName, "TAKE1.VOC");
    return true;
}

}  // namespace

int main() {
    platform::QtHost host("corvane");
    hInst = platform::load_module(ProgramResources());

    // Without protected mode the window loads no driver.
    if (!corvane_test::CreateProgramWindowWithoutDriver(hInst, 800, 600, ProbeProc)) return 1;
    if (!LoadVoice()) return 1;
    // As Open shows a voice: the scroll bar and the rate text.
    ShowWindow(hwndscroll, SW_SHOW);
    ShowWindow(hwndstatic, SW_SHOW);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);

    std::signal(SIGUSR1, AskReport);
    SetTimer(hWnd, kReportTimer, 50, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    std::printf("rate %ld\nformat %d\nsr %d\nattr %d\nsaved %d\n", static_cast<long>(lSamplingRate),
                bPackingFormat, static_cast<int>(BYTE(spDataBlockHeader->sr)),
                static_cast<int>(BYTE(spDataBlockHeader->DataAttr1)), bDataSaved);
    std::fflush(stdout);
    return 0;
}
