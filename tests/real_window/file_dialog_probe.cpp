// The program's file name dialog on the Qt host, for the real-window test:
// makes a directory tree with take1.voc, TAKE2.VOC, hello.snd and sub/ in a
// new temporary directory, makes it current, runs the dialog for opening
// over a window like the main window, and prints what the dialog handed
// back, one "key value" line each:
//   directory <the tree>   (before the dialog opens)
//   result <DoFileOpenDlg's result>
//   path <szFilePath>
//   name <szFileName>
//   exists <bExists>
//   voc <bVocFile>
//   cwd <the current directory afterwards>
// The tree is removed at the end.  It is made in TMPDIR, else in /tmp, so
// that a test that stops the probe early removes the tree with its own
// directory.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shared.h"
#include "dialogs/file_open_dialog.h"
#include "platform/module.h"
#include "platform/qt_host.h"
#include "resources/resources.h"
#include "../test_support.h"

namespace {

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
    platform::QtHost host("corvane");
    hInst = platform::load_module(ProgramResources());

    corvane_test::TempDir tree;  // the current directory until the end
    for (const char* name : {"take1.voc", "TAKE2.VOC", "hello.snd"})
        corvane_test::write_file(tree.path() / name, {'x'});
    std::filesystem::create_directory(tree.path() / "sub");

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

    // As the dialog will show it: the current directory, links resolved.
    std::printf("directory %s\n", std::filesystem::current_path().c_str());
    std::fflush(stdout);
    // As opening builds it: the current directory, the separator, "*.voc".
    if (!getcwd(szFileSpec, PATHCHARS - 6)) szFileSpec[0] = 0;
    std::strcat(szFileSpec, "/*.voc");
    bOpen = 1;
    const int result =
        DoFileOpenDlg(hInst, hWnd, szFileSpec, ".voc", 0x4010, szFilePath, szFileName);

    char cwd[PATHCHARS] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    std::printf("result %d\npath %s\nname %s\nexists %d\nvoc %d\ncwd %s\n", result, szFilePath,
                szFileName, bExists, bVocFile, cwd);
    std::fflush(stdout);
    DestroyWindow(hWnd);
    return 0;
}
