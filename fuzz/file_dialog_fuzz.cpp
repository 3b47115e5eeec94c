// The file name dialog's OK on any typed text, over a tree that holds what
// a real disk may: names of 255 bytes and a path past PATH_MAX, names that
// are not UTF-8, links that loop, a FIFO and an unreadable directory.
//
// Input: byte 0's low bit picks Open (1) or Save As (0); the rest is split
// at newlines into at most four names, each typed into the name box and
// entered with OK while the dialog stays open (a directory or a pattern
// lists and keeps it open); a name of \x01 and one byte double-clicks that
// entry of the list instead; then Cancel.  When OK chose a name, the name
// has no directory in it, the directory ends in a separator and the current
// directory is the one the dialog opened in.  A double-click on a listed
// file ends the dialog with that very name chosen, as a file that exists,
// in the listed directory, whatever the name holds ("*", "?", 255 bytes).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/reset.h"
#include "dialogs/file_open_dialog.h"
#include "fuzz_support.h"
#include "platform/controls/list_box.h"
#include "platform/dialog_input.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/module.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"

namespace {

const char* const kTarget = "file_dialog_fuzz";
std::filesystem::path g_root;

void make_file(const std::string& path) { fuzz_support::write_bytes(path.c_str(), "1", 1); }

// A chain of directories with 200-byte names, made one level at a time, so
// the whole path grows past PATH_MAX.
void make_deep_chain(const std::string& top) {
    ::mkdir(top.c_str(), 0755);
    int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string level(200, 'd');
    for (int i = 0; i < 24 && dir >= 0; ++i) {
        ::mkdirat(dir, level.c_str(), 0755);
        int next = ::openat(dir, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(dir);
        dir = next;
    }
    if (dir >= 0) {
        int fd = ::openat(dir, "bottom.voc", O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) ::close(fd);
        ::close(dir);
    }
}

void make_tree() {
    make_file("take1.voc");
    make_file("TAKE2.VOC");
    make_file("hello.snd");
    make_file(std::string(251, 'n') + ".voc");  // 255 bytes, the longest name
    make_file(std::string(120, 'l') + ".voc");  // longer than the 80 typed characters
    make_file("a?b.voc");                       // names that read as patterns,
    make_file("a1b.voc");                       // each beside a file the pattern finds
    make_file("x*.voc");
    make_file("xy.voc");
    make_file("\xff\xfe.voc");                  // not UTF-8
    make_file("bad\xc3(.snd");
    ::mkdir("\xe2\x28\xa1", 0755);
    make_file("\xe2\x28\xa1/inner.voc");
    ::symlink("self.voc", "self.voc");  // a link to itself
    ::symlink("pong.voc", "ping.voc");  // two that name each other
    ::symlink("ping.voc", "pong.voc");
    ::mkdir("sub", 0755);
    make_file("sub/inner.VOC");
    ::symlink("..", "sub/up");  // a directory loop
    ::symlink(".", "here");
    ::symlink("missing.voc", "dangling.voc");
    ::mkfifo("pipe.voc", 0644);
    ::mkdir("locked", 0755);
    make_file("locked/secret.voc");
    ::chmod("locked", 0);
    make_deep_chain("deep");
}

std::vector<std::string> typed_names(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (names.size() == 4) break;
            names.emplace_back();
        } else {
            names.back().push_back(static_cast<char>(data[i]));
        }
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_root = fuzz_support::enter_scratch_directory("file-dialog");
    make_tree();
    g_root = std::filesystem::canonical(g_root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::filesystem::current_path(g_root);
    auto host = std::make_unique<platform::HeadlessHost>();
    platform::reset_windows();
    ResetSharedState();
    HINSTANCE instance = platform::load_module(ProgramResources());
    std::snprintf(szFileSpec, sizeof szFileSpec, "%s/*.voc", g_root.c_str());
    std::snprintf(szFileName, sizeof szFileName, "before.voc");
    bOpen = data[0] & 1;

    std::vector<std::string> names = typed_names(data + 1, size - 1);
    platform::HeadlessHost* h = host.get();
    // The listed file the last action double-clicked, and where it was
    // listed; cleared by any other action, which runs only while the
    // dialog is still open.
    auto clicked = std::make_shared<std::pair<std::string, std::string>>();
    auto next_action = [clicked] {
        if (!clicked->first.empty()) fuzz_support::fail(kTarget, "a double-clicked listed file did not end the dialog");
    };
    host->on_dialog("OPENFILE", [h, names, clicked, next_action](HWND dialog) {
        for (const std::string& name : names) {
            h->then([dialog, name, clicked, next_action] {
                if (!IsWindow(dialog)) return;
                next_action();
                // "\x01" and a byte: a double-click on that entry of the
                // list, as the user walks the tree.
                if (name.size() == 2 && name[0] == '\x01') {
                    HWND list = GetDlgItem(dialog, IDC_FILELIST);
                    const int index = static_cast<unsigned char>(name[1]) % 32;
                    auto view = platform::list_box_view(list);
                    if (view && index < static_cast<int>(view->items.size())) {
                        const std::string& entry = view->items[static_cast<std::size_t>(index)];
                        if (!(entry.size() >= 2 && entry.front() == '[' && entry.back() == ']')) {
                            char where[PATHCHARS];
                            GetDlgItemText(dialog, IDC_FILEDIR, where, sizeof where);
                            *clicked = {entry, where};
                        }
                    }
                    platform::double_click_list_item(list, index);
                    return;
                }
                HWND edit = GetDlgItem(dialog, IDC_FILENAME);
                platform::type_text(edit, name);
                platform::press_key(edit, platform::DialogKey::Enter);
            });
        }
        h->then([dialog, next_action] {
            if (!IsWindow(dialog)) return;
            next_action();
            platform::click_button(GetDlgItem(dialog, IDCANCEL));
        });
    });
    int result = DoFileOpenDlg(instance, 0, szFileSpec, ".voc", 0x4010, szFilePath, szFileName);
    if (result != 0 && result != 1) fuzz_support::fail(kTarget, "the dialog neither chose nor cancelled");
    if (result == 1) {
        if (std::strchr(szFileName, '/')) fuzz_support::fail(kTarget, "the chosen name holds a directory");
        std::size_t n = std::strlen(szFilePath);
        if (n == 0 || szFilePath[n - 1] != '/') fuzz_support::fail(kTarget, "the directory has no separator at its end");
        std::error_code ec;
        if (std::filesystem::current_path(ec) != g_root)
            fuzz_support::fail(kTarget, "OK left another directory current");
        if (!clicked->first.empty()) {
            if (clicked->first != szFileName) fuzz_support::fail(kTarget, "a double-clicked file is not the name chosen");
            if (!bExists) fuzz_support::fail(kTarget, "a double-clicked listed file does not exist");
            std::string listed = clicked->second;
            if (listed.empty() || listed.back() != '/') listed += '/';
            if (listed != szFilePath) fuzz_support::fail(kTarget, "a double-clicked file is not in the listed directory");
        }
    }
    platform::reset_windows();
    ResetSharedState();
    return 0;
}
