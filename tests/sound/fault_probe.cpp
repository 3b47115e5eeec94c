// The real sound path when the sound server goes away: the program's main
// window on the headless host with the system's (SDL2) card, a voice image
// as Open leaves it, and the Play and Stop buttons' commands.
//
//   fault_probe server-gone FILE.voc SERVER_PID
//       presses Play on a voice longer than the test, kills the sound
//       server (SIGKILL) while it plays, and checks that the status word
//       falls to 0 within 1 s while the main thread keeps running (no
//       step of its loop takes 100 ms), that a later Play and Stop return
//       within 1 s and leave the word at 0, as a failed card does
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
#include "app/shared.h"
#include "card/card.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/module.h"
#include "resources/resources.h"
#include "program_session.h"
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
    if (::kill(server, SIGKILL) != 0) return Fail("the sound server could not be killed");
    double fell = RunUntilIdle(3.0, stalled);
    if (fell < 0) return Fail("the status word stayed set 3 s after the server went");
    std::printf("the status word fell %.3f s after the server went\n", fell);
    if (fell > 1.0) return Fail("the status word took more than 1 s to fall");
    if (stalled) return Fail("a step of the program's loop took 100 ms or more");
    if (!Timed(ID_STOP, "Stop")) return Fail("Stop took a second or more");
    // A later Play (or recording) finds no server: no worse than a card
    // that fails, the word at 0 again within a second.
    const std::size_t boxes = host.message_boxes().size();
    if (recording) {
        host.answer_message_boxes({IDNO});  // the first recording is not saved
        if (!Timed(ID_RECORD, "Record")) return Fail("Record took a second or more");
        if (!Timed(ID_START, "Start")) return Fail("Start took a second or more");
    } else if (!Timed(ID_PLAY, "Play")) {
        return Fail("Play took a second or more");
    }
    if (RunUntilIdle(1.0, stalled) < 0) return Fail("the status word stayed set after the later start");
    for (std::size_t i = boxes; i < host.message_boxes().size(); ++i)
        std::printf("the program said \"%s\"\n", host.message_boxes()[i].text.c_str());
    if (!Timed(ID_STOP, "Stop")) return Fail("the last Stop took a second or more");
    if (stalled) return Fail("a step of the program's loop took 100 ms or more");
    if (!IsWindow(hWnd)) return Fail("the main window is gone");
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
