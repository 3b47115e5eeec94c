// Opening any bytes as a voice file: File > Open on the program's main
// window on the headless host, the file name dialog answered with the
// file's name, the real read path (ReadVoiceData, SetPointers), then the
// window painted with whatever was loaded, and what opened played on the
// real card: the built ct-voice.drv and the card library with a capturing
// output, which renders on the fuzzer's own clock without a sound server.
// Play, a Pause and its Continue, the render between them, Stop; then
// Save As ".SND".  The status word not at 0 after Stop, a ".SND" save of
// more samples than an image holds, a fault outside a DOS block or a
// sanitizer report is a crash.
//
// Input: byte 0's low bit picks ".VOC" (1) or ".SND" (0), bit 1 the device
// (8000 Hz mono or 44100 Hz stereo); the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "card/capturing_audio.h"
#include "card/install.h"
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
#include "voice/voice_image.h"

namespace {

WORD status_word() { return MAKELP<WORD>(wDriverSelector, ctvoice::kStatusWordOffset)[0]; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The driver file the build made, beside the voice file in the scratch
    // directory, where the program looks for it first.
    std::vector<unsigned char> driver;
    if (FILE* file = std::fopen(CORVANE_TEST_DRIVER_FILE, "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF) driver.push_back(static_cast<unsigned char>(c));
        std::fclose(file);
    }
    if (driver.empty()) fuzz_support::fail("voice_open_fuzz", "no built driver file");
    fuzz_support::enter_scratch_directory("voice-open");
    fuzz_support::write_bytes("ct-voice.drv", driver.data(), driver.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool voc = data[0] & 1;
    const card::OutputFormat format = data[0] & 2 ? card::OutputFormat{44100, 2} : card::OutputFormat{8000, 1};
    const char* name = voc ? "input.voc" : "input.snd";
    fuzz_support::write_bytes(name, data + 1, size - 1);
    std::remove("out.snd");

    static platform::TestClock clock;
    auto host = std::make_unique<platform::HeadlessHost>();
    dos::reset();
    dos::throw_on_fault();
    platform::reset_windows();
    platform::set_clock(&clock);
    platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
    ResetSharedState();
    ResetTransportState();
    auto output = std::make_unique<card::CapturingOutput>(format, 64);
    card::CapturingOutput* speaker = output.get();
    card::install_card(std::move(output), std::make_unique<card::CapturingInput>(64), {});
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

    if (!host->message_boxes().empty()) fuzz_support::fail("voice_open_fuzz", "the card did not initialise");

    // The user picks the type, types the name and presses Enter; every
    // message box the loader shows is answered with its default.
    platform::HeadlessHost* h = host.get();
    auto answer = [h](const char* file, bool as_voc) {
        h->on_dialog("OPENFILE", [h, file, as_voc](HWND dialog) {
            platform::click_button(GetDlgItem(dialog, as_voc ? IDC_VOCFILE : IDC_SNDFILE));
            h->then([dialog, file] {
                platform::type_text(GetDlgItem(dialog, IDC_FILENAME), file);
                platform::press_key(GetDlgItem(dialog, IDC_FILENAME), platform::DialogKey::Enter);
            });
        });
    };
    auto pump = [] {
        while (platform::pump_one()) {
        }
    };
    answer(name, voc);
    SendMessage(window, WM_COMMAND, IDM_OPEN, 0);
    pump();
    // A loaded voice is drawn again at another size (the graph's columns
    // are laid out anew), played on the card with a pause in it, and saved
    // as ".SND".
    if (bDataFileLoaded) {
        MoveWindow(window, 0, 0, 173, 121, TRUE);
        UpdateWindow(window);
        SendMessage(window, WM_COMMAND, ID_PLAY, 0);
        speaker->run_frames(256);
        SendMessage(window, WM_COMMAND, ID_PAUSE, 0);
        speaker->run_frames(64);
        SendMessage(window, WM_COMMAND, ID_PAUSE, 0);
        speaker->run_frames(1024);
        SendMessage(window, WM_COMMAND, ID_STOP, 0);
        if (status_word() != 0) fuzz_support::fail("voice_open_fuzz", "the status word is not 0 after Stop");
        speaker->run_frames(64);

        answer("out.snd", false);
        SendMessage(window, WM_COMMAND, IDM_SAVEAS, 0);
        pump();
        std::error_code ec;
        const auto saved = std::filesystem::file_size("out.snd", ec);
        if (!ec && saved > static_cast<std::uintmax_t>(SND_MAX_SAMPLES))
            fuzz_support::fail("voice_open_fuzz", "a .SND save holds more samples than an image");
    }
    SendMessage(window, WM_COMMAND, ID_STOP, 0);
    if (status_word() != 0) fuzz_support::fail("voice_open_fuzz", "the status word is not 0 after Stop");
    New();  // releases the image: nothing was changed, so nothing is asked
    platform::reset_windows();
    card::uninstall_card();
    platform::set_clock(nullptr);
    ResetSharedState();
    ResetTransportState();
    dos::reset();
    return 0;
}
