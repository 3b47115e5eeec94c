// Opening any bytes as a voice file: File > Open on the program's main
// window on the headless host, the file name dialog answered with the
// file's name, the real read path (ReadVoiceData, SetPointers), then the
// window painted with whatever was loaded.  A voice driver of our own keeps
// the status word as a card would, so Open's Stop is answered.
//
// Input: byte 0's low bit picks ".VOC" (1) or ".SND" (0); the rest is the
// file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/reset.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "fuzz_support.h"
#include "platform/dialog_input.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/host.h"
#include "platform/module.h"
#include "platform/realmode.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_file.h"

namespace {

constexpr std::uint16_t kDriverEscape = 0x7E59;

void set_status(WORD value) { MAKELP<WORD>(wDriverSelector, ctvoice::kStatusWordOffset)[0] = value; }

void write_driver_file() {
    std::vector<unsigned char> file(256, 0);
    const unsigned char entry[] = {0xFE, 0x38, kDriverEscape & 0xFF, kDriverEscape >> 8, 0xCB};
    std::copy(std::begin(entry), std::end(entry), file.begin());
    file[48] = 0x20, file[49] = 0x02;  // I/O address 220h
    file[50] = 7;                      // IRQ
    fuzz_support::write_bytes("ct-voice.drv", file.data(), file.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::enter_scratch_directory("voice-open");
    write_driver_file();
    platform::register_escape(kDriverEscape, [](platform::RealModeRegisters& regs) {
        WORD function = static_cast<WORD>(regs.ebx);
        if (function == ctvoice::kInitialise) regs.eax &= 0xFFFF0000u;
        if (function == ctvoice::kOutputVoice || function == ctvoice::kInputVoice) set_status(1);
        if (function == ctvoice::kStopVoice) set_status(0);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool voc = data[0] & 1;
    const char* name = voc ? "input.voc" : "input.snd";
    fuzz_support::write_bytes(name, data + 1, size - 1);

    static platform::TestClock clock;
    auto host = std::make_unique<platform::HeadlessHost>();
    dos::reset();
    dos::throw_on_fault();
    platform::reset_windows();
    platform::set_clock(&clock);
    platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
    ResetSharedState();
    ResetTransportState();
    HINSTANCE instance = platform::load_module(ProgramResources());

    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = instance;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = "VANTO";
    wc.lpszClassName = szClassName;
    if (!RegisterClass(&wc)) fuzz_support::fail("voice_open_fuzz", "the main window's class");
    hWnd = CreateWindow(szClassName, "Corvane", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
    if (!hWnd) fuzz_support::fail("voice_open_fuzz", "no main window");
    HWND window = hWnd;
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);

    // The user picks the type, types the name and presses Enter; every
    // message box the loader shows is answered with its default.
    platform::HeadlessHost* h = host.get();
    h->on_dialog("OPENFILE", [h, name, voc](HWND dialog) {
        platform::click_button(GetDlgItem(dialog, voc ? IDC_VOCFILE : IDC_SNDFILE));
        h->then([dialog, name] {
            platform::type_text(GetDlgItem(dialog, IDC_FILENAME), name);
            platform::press_key(GetDlgItem(dialog, IDC_FILENAME), platform::DialogKey::Enter);
        });
    });
    SendMessage(window, WM_COMMAND, IDM_OPEN, 0);
    while (platform::pump_one()) {
    }
    // A loaded voice is drawn again at another size: the graph's columns
    // are laid out anew.
    if (bDataFileLoaded) {
        MoveWindow(window, 0, 0, 173, 121, TRUE);
        UpdateWindow(window);
        SendMessage(window, WM_COMMAND, ID_PLAY, 0);
        SendMessage(window, WM_COMMAND, ID_STOP, 0);
    }
    SendMessage(window, WM_COMMAND, ID_STOP, 0);
    New();  // releases the image: nothing was changed, so nothing is asked
    platform::reset_windows();
    platform::set_clock(nullptr);
    ResetSharedState();
    ResetTransportState();
    dos::reset();
    return 0;
}
