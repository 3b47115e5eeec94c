// The program as the sound probes and the audio benchmark run it: its main
// window on the headless host with the system's card, and a voice file in
// its image as Open leaves it (LoadVoiceImage, program_window.h).
#pragma once

#include <cstdio>

#include "card/card.h"
#include "platform/headless.h"
#include "platform/module.h"
#include "program_window.h"
#include "state/shared.h"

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

}  // namespace corvane_test
