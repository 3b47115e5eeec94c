// The real sound path when the sound server goes away: the program's main
// window on the headless host with the system's (sound server) card, a voice image
// as Open leaves it, and the Play and Stop buttons' commands.
//
//   fault_probe server-gone FILE.voc SERVER_PID
//       presses Play on a voice longer than the test, kills the sound
//       server (SIGKILL) while it plays, and checks that the status word
//       falls to 0 within 1 s while the main thread keeps running (no
//       step of its loop takes 100 ms) and that the program says "Voice
//       card fails!" once; that Stop says nothing more; that a later
//       Play, and a later Record and Start, each return within 1 s, leave
//       the word at 0 and are told once, as a failed card is; and that
//       Exit closes the program
//   fault_probe input-gone SERVER_PID
//       starts a 30 s recording, kills the sound server while it records,
//       and checks the same of the recording
// Exit code 0 when all went as expected.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "card/card.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/module.h"
#include "resources/resources.h"
#include "program_session.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice/voice_image.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "fault_probe: %s\n", what.c_str());
    return 1;
}

bool OpenMainWindow(platform::HeadlessHost& host) {
    return corvane_test::OpenProgramWithSystemCard(host, "fault_probe");
}

bool LoadImage(const char* path) {
    return corvane_test::LoadVoiceImage(corvane_test::read_file(path));
}

void Command(WORD id) { SendMessage(hWnd, WM_COMMAND, id, 0); }

// Runs the program's loop for `seconds` or until the status word is 0;
// fails when one step of it took 100 ms or more.  The seconds it took the
// word to fall, or a negative number when it did not.
double RunUntilIdle(double seconds, bool& stalled) {
    auto start = Clock::now();
    auto step = start;
    while (SecondsSince(start) < seconds) {
        while (platform::pump_one()) {
        }
        if (SecondsSince(step) >= 0.1) stalled = true;
        step = Clock::now();
        if (DriverStatus() == 0) return SecondsSince(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// A command must come back within a second, whatever the card meets.
bool Timed(WORD id, const char* name) {
    auto start = Clock::now();
    Command(id);
    double took = SecondsSince(start);
    std::printf("%s returned in %.3f s\n", name, took);
    return took < 1.0;
}

// How many of the boxes shown since `from` said the card fails.
int CardBoxesSince(const platform::HeadlessHost& host, std::size_t from) {
    int count = 0;
    for (std::size_t i = from; i < host.message_boxes().size(); ++i) {
        const platform::ShownMessageBox& box = host.message_boxes()[i];
        std::printf("the program said \"%s\" (%s)\n", box.text.c_str(), box.caption.c_str());
        if (box.text == "Voice card fails!" && box.caption == "CT-VOICE") ++count;
    }
    return count;
}

// Runs the loop a while, so what the card posted is shown.
void Settle(bool& stalled) {
    RunUntilIdle(0.3, stalled);
    auto start = Clock::now();
    while (SecondsSince(start) < 0.3) {
        while (platform::pump_one()) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int ServerGone(bool recording, const char* path, pid_t server) {
    platform::HeadlessHost host;
    if (!OpenMainWindow(host)) return Fail("the program's driver did not come up");
    if (recording) {
        Command(ID_RECORD);
        Command(ID_START);
    } else {
        if (!LoadImage(path)) return Fail("not a VOC file the program takes");
        Command(ID_PLAY);
    }
    if (DriverStatus() == 0) return Fail(recording ? "the recording did not start" : "nothing plays");
    bool stalled = false;
    if (RunUntilIdle(0.5, stalled) >= 0) return Fail("the voice ended before the server went");
    std::size_t boxes = host.message_boxes().size();
    if (::kill(server, SIGKILL) != 0) return Fail("the sound server could not be killed");
    double fell = RunUntilIdle(3.0, stalled);
    if (fell < 0) return Fail("the status word stayed set 3 s after the server went");
    std::printf("the status word fell %.3f s after the server went\n", fell);
    if (fell > 1.0) return Fail("the status word took more than 1 s to fall");
    Settle(stalled);
    if (CardBoxesSince(host, boxes) != 1) return Fail("the program did not say once that the card fails");
    boxes = host.message_boxes().size();
    if (!Timed(ID_STOP, "Stop")) return Fail("Stop took a second or more");
    Settle(stalled);
    if (CardBoxesSince(host, boxes) != 0) return Fail("Stop said something");
    // Later tries find no server: each says so once, no worse than a card
    // that fails, with the word at 0 again within a second.
    const WORD tries[][2] = {{ID_PLAY, ID_STOP}, {ID_RECORD, ID_START}};
    for (const auto& pair : tries) {
        boxes = host.message_boxes().size();
        // Record offers to save the last recording: it is not.
        if (pair[0] == ID_RECORD && !bDataSaved) host.answer_message_boxes({IDNO});
        for (WORD id : pair)
            if (!Timed(id, id == ID_PLAY ? "Play" : id == ID_RECORD ? "Record" : id == ID_START ? "Start" : "Stop"))
                return Fail("a command took a second or more");
        if (RunUntilIdle(1.0, stalled) < 0) return Fail("the status word stayed set after a later start");
        Settle(stalled);
        if (CardBoxesSince(host, boxes) != 1) return Fail("a later try was not told once");
        if (!Timed(ID_STOP, "Stop")) return Fail("the last Stop took a second or more");
    }
    if (stalled) return Fail("a step of the program's loop took 100 ms or more");
    if (!IsWindow(hWnd)) return Fail("the main window is gone");
    if (!bDataSaved) host.answer_message_boxes({IDNO});
    Command(IDM_EXIT);
    if (IsWindow(hWnd) || !platform::quit_pending()) return Fail("Exit did not close the program");
    std::printf("Exit closed the program\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "server-gone" && argc == 4) return ServerGone(false, argv[2], std::atoi(argv[3]));
    if (command == "input-gone" && argc == 3) return ServerGone(true, nullptr, std::atoi(argv[2]));
    std::fprintf(stderr, "usage: fault_probe server-gone FILE.voc SERVER_PID | input-gone SERVER_PID\n");
    return 2;
}
