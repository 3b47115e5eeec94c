// The program as the sound probes and the audio benchmark run it: its main
// window on the headless host with the system's card, and a voice file in
// its image as Open leaves it.
#pragma once

#include <cstdio>
#include <vector>

#include "card/card.h"
#include "platform/headless.h"
#include "platform/module.h"
#include "program_window.h"
#include "state/shared.h"
#include "voice/voice_image.h"

namespace corvane_test {

// The main window as start-up makes it; its creation loads the driver
// (Init).  False, with what the program said written to standard error
// after `who`, when the driver did not come up.
inline bool OpenProgramWithSystemCard(platform::HeadlessHost& host, const char* who) {
    card::install_system_card();
    platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
    HINSTANCE instance = platform::load_module(ProgramResources());
    HWND window = CreateProgramWindow(instance);
    for (const auto& box : host.message_boxes())
        std::fprintf(stderr, "%s: \"%s\"\n", who, box.text.c_str());
    return window != 0 && dwDosMemoryDriver != 0 && host.message_boxes().empty();
}

// A VOC file's bytes as the program's voice image, loaded and saved.
inline bool LoadVoiceImage(const std::vector<unsigned char>& file) {
    if (file.size() < 27 || file.size() > 0xFFFF) return false;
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
