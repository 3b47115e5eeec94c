// The file name dialog of Open and Save As, on the headless host over a
// temporary directory tree.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/reset.h"
#include "dialogs/file_open_dialog.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/dialog_input.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/module.h"
#include "platform/screen_text.h"
#include "platform/window_view.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "test_support.h"

namespace {

using corvane_test::TempDir;
using corvane_test::write_file;
using Entries = std::vector<std::string>;

// Reads a control's text through a buffer of PATHCHARS, so anything longer would come back cut.
// The id goes through as given: the tests pass -1 to read the prompt that says "Open File Name:"
// or "Save File Name:".
std::string Text(HWND dialog, int id) {
    char text[PATHCHARS];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Returns a copy of the entries, so a result taken before a relisting keeps the old list.
Entries ListEntries(HWND dialog) { return platform::list_box_view(GetDlgItem(dialog, IDC_FILELIST))->items; }

// The position counts from 0 and is what the list clicks take: with take1.voc, TAKE2.VOC, [..] and
// [sub] listed, "[sub]" gives 3. The match is exact in case and brackets, and -1 means the entry
// is not listed.
int IndexOf(HWND dialog, const std::string& entry) {
    Entries entries = ListEntries(dialog);
    auto it = std::find(entries.begin(), entries.end(), entry);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

bool Checked(HWND dialog, int id) { return platform::button_view(GetDlgItem(dialog, id))->checked; }

// Each test queues its steps first and calls Run last, because Run returns only when the dialog
// has closed. on_dialog takes the step for the opening dialog, and each then() adds one that runs
// after it. The first step stores the window in `dialog` for the later ones. The file names and
// flags are globals shared with the program, so SetUp gives them known values before each test.
class FileOpenDialog : public ::testing::Test {
protected:
    void SetUp() override {
        platform::reset_windows();
        ResetSharedState();
        // Mixed case in the names lets the tests tell matching without regard to case from exact
        // matching. hello.snd is there to be left out of a *.voc listing.
        for (const char* name : {"take1.voc", "TAKE2.VOC", "hello.snd"}) write_file(dir.path() / name, {1});
        std::filesystem::create_directory(dir.path() / "sub");
        write_file(dir.path() / "sub/inner.VOC", {1});
        // The tests compare this string with the directory the dialog shows and with szFilePath,
        // so symbolic links are resolved first.
        root = std::filesystem::canonical(dir.path()).string();
        instance = platform::load_module(ProgramResources());
        // The spec holds a directory and a pattern together. The dialog takes it apart: the
        // directory is shown on its own and the name box gets only the pattern.
        std::snprintf(szFileSpec, sizeof szFileSpec, "%s/*.voc", root.c_str());
        // A marker: a test that cancels expects to find this name again, which shows that nothing
        // typed or clicked leaked out.
        std::snprintf(szFileName, sizeof szFileName, "before.voc");
    }
    void TearDown() override { platform::reset_windows(); }

    // Runs the dialog as Open (bOpen 1) or Save As (0) do.
    int Run(int open) {
        // The dialog learns whether it is Open or Save As from this global and not from an
        // argument, so it has to be set before the call.
        bOpen = open;
        // The result is 1 when a name was chosen and 0 on Cancel. With 1, szFilePath holds the
        // directory with its closing separator and szFileName the bare name.
        return DoFileOpenDlg(instance, 0, szFileSpec, ".voc", 0x4010, szFilePath, szFileName);
    }
    // Types into the name box and presses Enter.
    static void TypeAndEnter(HWND dialog, const std::string& text) {
        // type_text replaces what the box held, so typing "" empties it. A failed ASSERT leaves
        // only this helper; the step that called it goes on.
        ASSERT_TRUE(platform::type_text(GetDlgItem(dialog, IDC_FILENAME), text));
        ASSERT_TRUE(platform::press_key(GetDlgItem(dialog, IDC_FILENAME), platform::DialogKey::Enter));
    }
    void ThenCancel() {
        // `dialog` is read when the step runs, not when it is queued, so ThenCancel may be called
        // before Run as long as the on_dialog step stores the window.
        host.then([this] { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDCANCEL))); });
    }

    // Declared before the host, so the directory is destroyed after it. The tests also expect it
    // to be the current directory whenever no dialog is running.
    TempDir dir;
    std::string root;
    platform::HeadlessHost host;
    HINSTANCE instance = 0;
    // Keeps its value after the dialog has closed, so a test can still ask whether the window
    // exists or compare it with a box's owner.
    HWND dialog = 0;
};

TEST_F(FileOpenDialog, OpeningListsVocFilesAndDirectoriesAndShowsTheDirectory) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        EXPECT_EQ(platform::window_view(d)->text, "Open/Save Voice File");
        // Files come first and directories follow in brackets. TAKE2.VOC matches *.voc despite its
        // case, and it stands after take1.voc, where an order by byte values would put capitals
        // first.
        EXPECT_EQ(ListEntries(d), (Entries{"take1.voc", "TAKE2.VOC", "[..]", "[sub]"}));
        EXPECT_EQ(Text(d, IDC_FILEDIR), root);
        // The pattern is shown in capitals though the spec was given as *.voc; the file names in
        // the list keep their own case.
        EXPECT_EQ(Text(d, IDC_FILENAME), "*.VOC");
        EXPECT_EQ(Text(d, -1), "Open File Name:");
        EXPECT_TRUE(Checked(d, IDC_VOCFILE));
        EXPECT_FALSE(Checked(d, IDC_SNDFILE));
        EXPECT_EQ(platform::edit_view(GetDlgItem(d, IDC_FILENAME))->limit, 80);
        // A screen reader names the name box and the list by their labels.
        EXPECT_EQ(platform::accessible_name(GetDlgItem(d, IDC_FILENAME)), "Open File Name");
        EXPECT_EQ(platform::accessible_name(GetDlgItem(d, IDC_FILELIST)), "Files in");
    });
    ThenCancel();
    EXPECT_EQ(Run(1), 0);
    EXPECT_STREQ(szFileName, "before.voc");
    EXPECT_EQ(host.beeps(), 0);
}

TEST_F(FileOpenDialog, SavingSaysSo) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        // The same control as in the Open test, with only bOpen changed.
        EXPECT_EQ(Text(d, -1), "Save File Name:");
    });
    ThenCancel();
    EXPECT_EQ(Run(0), 0);
}

TEST_F(FileOpenDialog, ANameIsFoundAsTypedOrWithTheDefaultExtension) {
    struct {
        const char* typed;
        int open;
        // The name expected back is spelled as on the disk when a file is found: "Take1.Voc" gives
        // take1.voc. A new name in Save As stays as typed, so "new" gets no extension here.
        const char* name;
        int exists;
    } cases[] = {
        {"take1", 1, "take1.voc", 1},      {"TAKE2", 1, "TAKE2.VOC", 1},  {"hello.snd", 1, "hello.snd", 1},
        {"Take1.Voc", 0, "take1.voc", 1},  {"new", 0, "new", 0},          {"new.voc", 0, "new.voc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Registered again on each pass, since each Run opens a new dialog. The captured case
        // outlives the step because Run returns within the same pass.
        host.on_dialog("OPENFILE", [&](HWND d) { TypeAndEnter(d, c.typed); });
        EXPECT_EQ(Run(c.open), 1);
        EXPECT_STREQ(szFileName, c.name);
        EXPECT_EQ(std::string(szFilePath), root + "/");
        EXPECT_EQ(bExists, c.exists);
        // Stays 1 even for hello.snd: the type follows the radio button, not the extension of the
        // chosen file.
        EXPECT_EQ(bVocFile, 1);
        // The dialog changes the directory of the whole process while it browses, so it has to put
        // it back on OK as well as on Cancel.
        EXPECT_EQ(std::filesystem::current_path(), dir.path());
    }
    EXPECT_EQ(host.beeps(), 0);
}

TEST_F(FileOpenDialog, OpeningAMissingNameBeepsAndStaysOpen) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        // Neither "missing" nor "missing.voc" exists. Save As would take such a name as a new
        // file, but Open has nothing to read.
        TypeAndEnter(d, "missing");
    });
    host.then([this] {
        EXPECT_EQ(host.beeps(), 1);
        EXPECT_TRUE(IsWindowVisible(dialog));
        // The typed text is kept so that the user can correct it.
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "missing");
        platform::click_button(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(Run(1), 0);
    EXPECT_STREQ(szFileName, "before.voc");
}

TEST_F(FileOpenDialog, TypedSpecRelistsAndLeavesTheRadioButtons) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        TypeAndEnter(d, "*.snd");
    });
    host.then([this] {
        EXPECT_EQ(ListEntries(dialog), (Entries{"hello.snd", "[..]", "[sub]"}));
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "*.SND");
        EXPECT_TRUE(Checked(dialog, IDC_VOCFILE));
        // A file picked now is read as the button says, not as the typed pattern.
        platform::double_click_list_item(GetDlgItem(dialog, IDC_FILELIST), IndexOf(dialog, "hello.snd"));
    });
    EXPECT_EQ(Run(1), 1);
    EXPECT_STREQ(szFileName, "hello.snd");
    EXPECT_EQ(bVocFile, 1);
    // After a relisting the global spec holds the bare pattern in capitals, without the directory
    // it started with.
    EXPECT_STREQ(szFileSpec, "*.SND");
}

TEST_F(FileOpenDialog, TypedDirectoryIsListedAndAMissingOneBeeps) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        // The closing separator marks a directory with no pattern of its own, so the pattern in
        // force is kept and the box shows *.VOC again.
        TypeAndEnter(d, "sub/");
    });
    host.then([this] {
        EXPECT_EQ(ListEntries(dialog), (Entries{"inner.VOC", "[..]"}));
        EXPECT_EQ(Text(dialog, IDC_FILEDIR), root + "/sub");
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "*.VOC");
        // Relative to the directory now listed, so this asks for sub/nowhere.
        TypeAndEnter(dialog, "nowhere/*.voc");
    });
    host.then([this] {
        EXPECT_EQ(host.beeps(), 1);
        EXPECT_EQ(Text(dialog, IDC_FILEDIR), root + "/sub");  // nothing changed
        // A directory named without the separator is listed too.
        TypeAndEnter(dialog, "..");
    });
    host.then([this] {
        EXPECT_EQ(Text(dialog, IDC_FILEDIR), root);
        // Without a separator the typed text carries no pattern, and the listing falls back to
        // *.*, unlike "sub/" above, which kept *.VOC.
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "*.*");
        platform::click_button(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(Run(1), 0);
    // Cancel made the directory current again that was current before.
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(FileOpenDialog, ClickingAndDoubleClickingEntries) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        platform::click_list_item(GetDlgItem(d, IDC_FILELIST), IndexOf(d, "[sub]"));
    });
    host.then([this] {
        // A single click on a directory only fills the name box with the name out of its brackets,
        // a separator and the pattern. The listing moves there on a double-click.
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "sub/*.VOC");
        platform::click_list_item(GetDlgItem(dialog, IDC_FILELIST), IndexOf(dialog, "TAKE2.VOC"));
    });
    host.then([this] {
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "TAKE2.VOC");
        platform::double_click_list_item(GetDlgItem(dialog, IDC_FILELIST), IndexOf(dialog, "[sub]"));
    });
    host.then([this] {
        EXPECT_EQ(Text(dialog, IDC_FILEDIR), root + "/sub");
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "*.VOC");
        platform::double_click_list_item(GetDlgItem(dialog, IDC_FILELIST), IndexOf(dialog, "inner.VOC"));
    });
    EXPECT_EQ(Run(1), 1);
    EXPECT_STREQ(szFileName, "inner.VOC");
    // The path is that of the directory listed when the file was chosen, although the current
    // directory has gone back to where it was.
    EXPECT_EQ(std::string(szFilePath), root + "/sub/");
    EXPECT_EQ(bExists, 1);
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(FileOpenDialog, SndButtonChangesTheSpecAndTheFileType) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        platform::click_button(GetDlgItem(d, IDC_SNDFILE));
    });
    host.then([this] {
        EXPECT_TRUE(Checked(dialog, IDC_SNDFILE));
        EXPECT_FALSE(Checked(dialog, IDC_VOCFILE));
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "*.SND");
        EXPECT_EQ(ListEntries(dialog), (Entries{"hello.snd", "[..]", "[sub]"}));
        TypeAndEnter(dialog, "hello.snd");
    });
    EXPECT_EQ(Run(1), 1);
    // The same hello.snd gives 1 when it is reached by a typed pattern; here the Snd button was
    // pressed, so the type is 0.
    EXPECT_EQ(bVocFile, 0);
    EXPECT_STREQ(szFileName, "hello.snd");
}

TEST_F(FileOpenDialog, AnEmptyNameBoxDisablesOk) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        // Enabled from the start because the box opens with the pattern in it.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
        platform::type_text(GetDlgItem(d, IDC_FILENAME), "");
    });
    host.then([this] {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        // click_button returns false for a disabled button, so the click cannot close the dialog.
        EXPECT_FALSE(platform::click_button(GetDlgItem(dialog, IDOK)));
        platform::type_text(GetDlgItem(dialog, IDC_FILENAME), "t");
    });
    host.then([this] {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        platform::press_key(dialog, platform::DialogKey::Escape);
    });
    EXPECT_EQ(Run(1), 0);
}

TEST_F(FileOpenDialog, EnterWithTheNameBoxEmptyDoesNothing) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        platform::type_text(GetDlgItem(d, IDC_FILENAME), "");
    });
    host.then([this] {
        ASSERT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        // The key is delivered, hence true, even though it has no effect on the dialog.
        ASSERT_TRUE(platform::press_key(GetDlgItem(dialog, IDC_FILENAME), platform::DialogKey::Enter));
    });
    host.then([this] {
        // OK is disabled, so Enter is no OK: nothing was listed or chosen.
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "");
        EXPECT_EQ(Text(dialog, IDC_FILEDIR), root);
        EXPECT_EQ(ListEntries(dialog), (Entries{"take1.voc", "TAKE2.VOC", "[..]", "[sub]"}));
        EXPECT_EQ(host.beeps(), 0);
        platform::press_key(dialog, platform::DialogKey::Escape);
    });
    EXPECT_EQ(Run(1), 0);
    EXPECT_STREQ(szFileName, "before.voc");
}

TEST_F(FileOpenDialog, EnterOnCancelCancelsWhateverTheNameBoxHolds) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        platform::type_text(GetDlgItem(d, IDC_FILENAME), "take1");
        // From the name box past OK to Cancel.
        platform::press_key(GetDlgItem(d, IDC_FILENAME), platform::DialogKey::Tab);
        // Both keys are sent to the name box's handle, though the first has already moved the
        // focus on. The next step checks where the focus came to rest.
        platform::press_key(GetDlgItem(d, IDC_FILENAME), platform::DialogKey::Tab);
    });
    host.then([this] {
        ASSERT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
        // "take1" names a listed file's stem, so OK would return 1 and take1.voc. A result of 0
        // shows that Enter pressed the focused button.
        platform::press_key(GetFocus(), platform::DialogKey::Enter);
    });
    EXPECT_EQ(Run(1), 0);
    EXPECT_STREQ(szFileName, "before.voc");
}

// A quit message while the dialog runs (the session ends) is its Cancel:
// the dialog goes back to the directory it started in, gives back the old
// name and returns 0, and the program's own loop then ends.
TEST_F(FileOpenDialog, AQuitDuringTheDialogCancelsItAndTheProgramsLoopEnds) {
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        platform::double_click_list_item(GetDlgItem(d, IDC_FILELIST), IndexOf(d, "[sub]"));
    });
    host.then([this] {
        ASSERT_EQ(std::filesystem::current_path(), dir.path() / "sub");
        // A name that OK would accept as inner.VOC, so the 0 below can only come from cancelling.
        platform::type_text(GetDlgItem(dialog, IDC_FILENAME), "inner");
        PostQuitMessage(0);
    });
    EXPECT_EQ(Run(1), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_STREQ(szFileName, "before.voc");
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
    MSG msg{};
    // GetMessage returns 0 when it takes WM_QUIT. The dialog's own loop has met that quit first,
    // so it must pass it on, or the program would wait here for ever.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0)) << "the quit waited for the program's loop";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(FileOpenDialog, NameTypedWithADirectoryConcernsTheFileFoundThere) {
    struct {
        const char* typed;
        int open;
        // The part expected after root, with the closing separator.
        std::string path;
        const char* name;
        int exists;
    } cases[] = {
        {"sub/inner", 1, "/sub/", "inner.VOC", 1},
        {"sub/fresh", 0, "/sub/", "fresh", 0},
        {"sub/take1", 0, "/sub/", "take1", 0},  // take1.voc lies elsewhere, not in sub
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.on_dialog("OPENFILE", [&](HWND d) { TypeAndEnter(d, c.typed); });
        EXPECT_EQ(Run(c.open), 1);
        EXPECT_EQ(std::string(szFilePath), root + c.path);
        EXPECT_STREQ(szFileName, c.name);
        EXPECT_EQ(bExists, c.exists);
    }
    // An absolute directory replaces the listed one.
    std::string typed = root + "/sub/inner";
    // The typed text starts with "/", so it is not joined to the listed directory.
    host.on_dialog("OPENFILE", [&](HWND d) { TypeAndEnter(d, typed); });
    EXPECT_EQ(Run(1), 1);
    EXPECT_EQ(std::string(szFilePath), root + "/sub/");
    EXPECT_STREQ(szFileName, "inner.VOC");
}

TEST_F(FileOpenDialog, TheNameBoxTakesEightyCharactersAndLongSpecsStayBounded) {
    const std::string long_name(120, 'x');
    host.on_dialog("OPENFILE", [&](HWND d) {
        dialog = d;
        platform::type_text(GetDlgItem(d, IDC_FILENAME), long_name);
    });
    host.then([this] {
        // 120 characters were typed and the box's limit of 80 cut the rest.
        EXPECT_EQ(Text(dialog, IDC_FILENAME).size(), 80u);
        // 79 characters and the separator, all 80 of them read: a missing
        // directory, with the pattern appended past 80 characters.
        TypeAndEnter(dialog, std::string(79, 'x') + "/");
    });
    host.then([this] {
        EXPECT_EQ(host.beeps(), 1);
        platform::press_key(dialog, platform::DialogKey::Escape);
    });
    EXPECT_EQ(Run(0), 0);
    // A default extension longer than its buffer is cut, not written past it.
    host.on_dialog("OPENFILE", [&](HWND d) { TypeAndEnter(d, "brandnew"); });
    // This test calls the dialog directly because Run always passes ".voc", so bOpen has to be set
    // by hand.
    bOpen = 0;
    EXPECT_EQ(DoFileOpenDlg(instance, 0, szFileSpec, ".vocals", 0x4010, szFilePath, szFileName), 1);
    EXPECT_STREQ(szFileName, "brandnew");
}

// A listed file is chosen by its whole name: one longer than the 80
// characters the user may type, or one holding "*" or "?", which typed
// otherwise is a search pattern.  A double-click chooses it, and so does OK
// on exactly its name; in Save As it is a file that exists.
TEST_F(FileOpenDialog, AListedFileIsChosenByItsWholeNameWhateverItHolds) {
    const std::string long_name = std::string(120, 'l') + ".voc";  // 124 bytes
    const std::string longest = std::string(251, 'n') + ".voc";    // 255, Linux's limit
    // a?b.voc, read as a pattern, also matches a1b.voc, and x*.voc also matches xy.voc. The
    // neighbours show whether the name itself was taken.
    for (const std::string& name : {long_name, longest, std::string("a?b.voc"), std::string("a1b.voc"),
                                    std::string("x*.voc"), std::string("xy.voc")})
        write_file(dir.path() / name, {1});
    struct Case {
        std::string name;
        // The two long names appear only with a double-click, since 124 and 255 characters do not
        // fit in a box that takes 80.
        bool double_click;  // else typed and OK
    } cases[] = {
        {long_name, true}, {longest, true}, {"a?b.voc", true}, {"x*.voc", true},
        {"a?b.voc", false}, {"x*.voc", false}, {"a1b.voc", true},
    };
    for (int open : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((open ? "Open, " : "Save As, ") + std::string(c.double_click ? "double-click " : "OK on ") +
                         c.name.substr(0, 12) + "... of " + std::to_string(c.name.size()) + " bytes");
            host.on_dialog("OPENFILE", [this, &c](HWND d) {
                dialog = d;
                if (c.double_click) {
                    ASSERT_GE(IndexOf(d, c.name), 0) << "listed";
                    platform::double_click_list_item(GetDlgItem(d, IDC_FILELIST), IndexOf(d, c.name));
                } else {
                    TypeAndEnter(d, c.name);
                }
            });
            // Set again on each pass, so a name left by the pass before cannot satisfy the check.
            std::strcpy(szFileName, "before.voc");
            EXPECT_EQ(Run(open), 1);
            EXPECT_EQ(std::string(szFileName), c.name);
            EXPECT_EQ(std::string(szFilePath), root + "/");
            EXPECT_EQ(bExists, 1);
            EXPECT_EQ(host.beeps(), 0);
            EXPECT_TRUE(host.message_boxes().empty());
        }
    }
}

// A typed pattern that is no listed file's name still lists, though a file
// of that name exists unlisted (the pattern does not match the list's).
TEST_F(FileOpenDialog, APatternThatNamesNoListedFileStillLists) {
    write_file(dir.path() / "s*.snd", {1});
    host.on_dialog("OPENFILE", [this](HWND d) {
        dialog = d;
        EXPECT_EQ(IndexOf(d, "s*.snd"), -1) << "the list shows .voc files";
        TypeAndEnter(d, "s*.snd");
    });
    host.then([this] {
        // The pattern now in force is S*.SND, which matches the file s*.snd but not hello.snd, as
        // that does not begin with s.
        EXPECT_EQ(Text(dialog, IDC_FILENAME), "S*.SND");
        EXPECT_EQ(ListEntries(dialog), (Entries{"s*.snd", "[..]", "[sub]"}));
        ThenCancel();
    });
    EXPECT_EQ(Run(1), 0);
}

// A typed name that is there but is no file (a FIFO, a device, a link that
// loops or leads nowhere) is told in one box that says what it is, and the
// dialog stays open; Open tries the default extension too, as its search
// does.
TEST_F(FileOpenDialog, ANameThatIsNoFileIsToldInOneBoxAndTheDialogStaysOpen) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.voc").c_str(), 0644), 0);
    // A link to itself, so following it never reaches a file. The next one names a target that is
    // not there.
    std::filesystem::create_symlink("loop.voc", dir.path() / "loop.voc");
    std::filesystem::create_symlink("gone.voc", dir.path() / "dangling.voc");
    struct Case {
        int open;
        std::string typed;
        std::string said;
    } cases[] = {
        {1, "pipe.voc", "pipe.voc is a pipe, not a file!"},
        {1, "pipe", "pipe.voc is a pipe, not a file!"},
        {0, "pipe.voc", "pipe.voc is a pipe, not a file!"},
        {1, "/dev/null", "/dev/null is a device, not a file!"},
        {0, "/dev/null", "/dev/null is a device, not a file!"},
        {1, "loop.voc", "loop.voc is a link that leads to no file!"},
        {0, "dangling.voc", "dangling.voc is a link that leads to no file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.open ? "Open, " : "Save As, ") + c.typed);
        // The host's boxes and beeps add up over all the cases, so each case compares with the
        // counts from before it.
        const std::size_t boxes = host.message_boxes().size();
        const int beeps = host.beeps();
        host.on_dialog("OPENFILE", [this, &c](HWND d) {
            dialog = d;
            TypeAndEnter(d, c.typed);
        });
        host.then([this] {
            EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
            // Called from inside a step, this queues one more, which closes the dialog afterwards.
            ThenCancel();
        });
        EXPECT_EQ(Run(c.open), 0);
        // An ASSERT, because back() below needs at least one box.
        ASSERT_EQ(host.message_boxes().size(), boxes + 1) << "one box";
        const platform::ShownMessageBox& box = host.message_boxes().back();
        EXPECT_EQ(box.text, c.said);
        EXPECT_EQ(box.caption, "Corvane Error");
        EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP);
        // The dialog is already closed here; its handle is only compared.
        EXPECT_EQ(box.owner, dialog);
        EXPECT_EQ(host.beeps(), beeps) << "no beep besides";
        EXPECT_EQ(std::filesystem::current_path(), dir.path());
    }
}

TEST_F(FileOpenDialog, AtTheRootThePathGetsNoSecondSeparator) {
    std::snprintf(szFileSpec, sizeof szFileSpec, "/*.voc");
    host.on_dialog("OPENFILE", [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_FILEDIR), "/");
        // The root has no parent to go up to.
        EXPECT_EQ(IndexOf(d, "[..]"), -1);
        TypeAndEnter(d, "corvane-nothing-here");
    });
    EXPECT_EQ(Run(0), 1);
    // Adding a separator to every directory would give "//" here; elsewhere szFilePath ends in one
    // that was added.
    EXPECT_STREQ(szFilePath, "/");
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(FileOpenDialog, WithoutItsTemplateTheDialogCannotBeCreated) {
    // A module with one menu entry and no dialog, so OPENFILE cannot be found in it.
    static const RESOURCEENTRY none[] = {{RT_MENU, "NOTHING", nullptr, 0}};
    HINSTANCE empty = platform::load_module(none);
    std::snprintf(szFilePath, sizeof szFilePath, "/kept/");
    // -1 keeps a dialog that never opened apart from a cancelled one, which gives 0. The path and
    // name set before the call must come back unchanged.
    EXPECT_EQ(DoFileOpenDlg(empty, 0, szFileSpec, ".voc", 0x4010, szFilePath, szFileName), -1);
    EXPECT_STREQ(szFilePath, "/kept/");
    EXPECT_STREQ(szFileName, "before.voc");
}

}  // namespace
