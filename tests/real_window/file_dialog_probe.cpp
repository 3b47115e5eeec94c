// The program's file name dialog on the Qt host, for the real-window test:
// makes a directory tree with take1.voc, TAKE2.VOC, hello.snd and sub/ in a
// new temporary directory, makes it current, runs the dialog for opening
// over a window like the main window, and prints what the dialog handed
// back, one "key value" line each:
//   directory <the tree>   (before the dialog opens)
//   result <DoFileOpenDlg's result>
//   chosen <1 when a name was chosen, else 0>
//   path <szFilePath>
//   name <szFileName>      (before the dialog: "Untitled.VOC")
//   exists <bExists>
//   voc <bVocFile>
//   cwd <the current directory afterwards>
// As every caller of DoFileOpenDlg does, it takes only the result 1 as a
// chosen name.
//
// With the argument "quit", SIGUSR1 makes the owner's timer post the quit
// message while the dialog runs, as the end of the session would; after
// the dialog the probe runs its own message loop and prints
//   loop ended
// once GetMessage has returned 0.
//
// With the argument "names", the tree holds besides a file of a 124-byte
// name ("l" 120 times and ".voc") and the files "a?b.voc" and "a1b.voc".
//
// The tree is removed at the end.  It is made in TMPDIR, else in /tmp, so
// that a test that stops the probe early removes the tree with its own
// directory.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/file_open_dialog.h"
#include "platform/module.h"
#include "platform/qt_host.h"
#include "resources/resources.h"
#include "../test_support.h"
#include "state/shared.h"

namespace {

volatile std::sig_atomic_t quit_asked = 0;

void AskQuit(int) { quit_asked = 1; }

constexpr UINT kQuitTimer = 1;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kQuitTimer && quit_asked) {
        KillTimer(hwnd, kQuitTimer);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quit_mode = argc > 1 && std::strcmp(argv[1], "quit") == 0;
    const bool names_mode = argc > 1 && std::strcmp(argv[1], "names") == 0;
    platform::QtHost host("corvane");
    hInst = platform::load_module(ProgramResources());

    corvane_test::TempDir tree;  // the current directory until the end
    for (const char* name : {"take1.voc", "TAKE2.VOC", "hello.snd"})
        corvane_test::write_file(tree.path() / name, {'x'});
    std::filesystem::create_directory(tree.path() / "sub");
    if (names_mode)
        for (const std::string& name : {std::string(120, 'l') + ".voc", std::string("a?b.voc"), std::string("a1b.voc")})
            corvane_test::write_file(tree.path() / name, {'x'});

    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = hInst;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Vanto";
    RegisterClass(&wc);
    hWnd =
        CreateWindow("Vanto", "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, 0, 0, hInst, nullptr);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);
    if (quit_mode) {
        std::signal(SIGUSR1, AskQuit);
        SetTimer(hWnd, kQuitTimer, 50, nullptr);
    }

    // As the dialog will show it: the current directory, links resolved.
    std::printf("directory %s\n", std::filesystem::current_path().c_str());
    std::fflush(stdout);
    // As opening builds it: the current directory, the separator, "*.voc".
    if (!getcwd(szFileSpec, PATHCHARS - 6)) szFileSpec[0] = 0;
    std::strcat(szFileSpec, "/*.voc");
    bOpen = 1;
    std::strcpy(szFileName, "Untitled.VOC");
    const int result =
        DoFileOpenDlg(hInst, hWnd, szFileSpec, ".voc", 0x4010, szFilePath, szFileName);
    const int chosen = result == 1;

    char cwd[PATHCHARS] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    std::printf("result %d\nchosen %d\npath %s\nname %s\nexists %d\nvoc %d\ncwd %s\n", result,
                chosen, szFilePath, szFileName, bExists, bVocFile, cwd);
    std::fflush(stdout);
    if (quit_mode) {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        std::printf("loop ended\n");
        std::fflush(stdout);
    }
    DestroyWindow(hWnd);
    return 0;
}
