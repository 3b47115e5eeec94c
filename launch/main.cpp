// The desktop program's start: the Qt host, the instance check, the sound
// card, and then the program's own entry, whose result is the exit code.

#include <cstdio>
#include <cstring>

#include "app/main_window.h"
#include "card/card.h"
#include "platform/instance.h"
#include "platform/module.h"
#include "platform/qt_host.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    // Asked from a shell, answered there: no window, no display needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("corvane %s\n", CORVANE_VERSION);
        return 0;
    }
    platform::QtHost host("corvane");
    // The system's audio starts on a thread of the card's while the window
    // is made, so Init's check of the card waits for less.  Started before
    // Qt instead, its loading of the sound server's library runs beside
    // Qt's own loading of its plugins and fonts and slows it: by turns at
    // 1920 x 1080, the start to the settled drawing took 4% longer.
    card::install_system_card();
    // Held while the program runs: a copy started meanwhile sees it.
    const platform::InstanceLock instance("corvane");
    const HINSTANCE hInstance = platform::load_module(ProgramResources());
    // The program only asks whether a previous instance exists.
    const HINSTANCE hPrevInstance = instance.another_copy_running() ? hInstance : 0;
    // The command line is the one file a file manager hands over ("Exec=corvane
    // %f"), passed as it came: a path with spaces is one argument, never split
    // or unquoted again.  The show request is the ordinary one.
    static char szNoCmdLine[] = "";
    LPSTR lpszCmdLine = argc > 1 ? argv[1] : szNoCmdLine;
    return WINMAIN(hInstance, hPrevInstance, lpszCmdLine, SW_SHOWNORMAL);
}
