// A file named on the command line, as a file manager starts the program
// with it: the whole program on the headless host, WINMAIN given the name.
// Each case opens the same file once from the command line and once
// through File > Open with the name typed into the dialog, and both must
// leave the same state: the same image, names, type, rate, flags and
// messages.  Relative names are taken in the current directory; names with
// spaces and directories, raw ".SND" samples, a missing file and a bad
// header are among the cases.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "driver/ct_voice.h"
#include "platform/dialog_input.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/realmode.h"
#include "platform/window_view.h"
#include "program_fixture.h"
#include "resources/dialog_templates.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice/voice_image.h"
#include "voice_file_test.h"

namespace {

using voice_file_test::Bytes;
using voice_file_test::Samples;
using voice_file_test::VocFile;
using voice_file_test::VoiceBlock;

// What an Open leaves behind, read while the program still runs.
struct Opened {
    int loaded = -1, saved = -1, voc = -1, bar_visible = -1;
    std::string path, name, last;
    LONG rate = 0;
    Bytes image;
    std::vector<std::string> boxes;
};

void PrintTo(const Opened& o, std::ostream* os) {
    *os << "loaded " << o.loaded << " saved " << o.saved << " voc " << o.voc << " bar " << o.bar_visible
        << " path \"" << o.path << "\" name \"" << o.name << "\" last \"" << o.last << "\" rate " << o.rate
        << " image " << o.image.size() << " bytes, boxes:";
    for (const std::string& box : o.boxes) *os << " \"" << box << '"';
}

bool operator==(const Opened& a, const Opened& b) {
    return a.loaded == b.loaded && a.saved == b.saved && a.voc == b.voc && a.bar_visible == b.bar_visible &&
           a.path == b.path && a.name == b.name && a.last == b.last && a.rate == b.rate && a.image == b.image &&
           a.boxes == b.boxes;
}

class CommandLine : public corvane_test::ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        AnswerDriverCalls([](platform::RealModeRegisters& regs) {
            if (static_cast<WORD>(regs.ebx) == ctvoice::kInitialise) regs.eax &= 0xFFFF0000u;
        });
    }

    // Runs the program with lpszCmdLine; when it waits for input the first
    // time, reads what it shows and closes its window.  Answers the
    // message boxes with answers meanwhile.
    Opened Run(std::string command_line, std::vector<platform::BoxAnswer> answers = {}) {
        Opened opened;
        for (const auto& answer : answers) host->answer_message_boxes({answer});
        host->then([&] { opened = Read(); });
        host->then([] { ASSERT_TRUE(platform::request_close(hWnd)); });
        EXPECT_EQ(WINMAIN(instance, 0, command_line.data(), SW_SHOWNORMAL), 0);
        return opened;
    }

    // The same through File > Open, the name typed into the dialog with the
    // file type picked that the name's extension gives.
    Opened RunWithDialog(const std::string& typed, bool voc, std::vector<platform::BoxAnswer> answers = {}) {
        Opened opened;
        for (const auto& answer : answers) host->answer_message_boxes({answer});
        host->on_dialog("OPENFILE", [this, typed, voc, &opened](HWND dialog) {
            ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, voc ? IDC_VOCFILE : IDC_SNDFILE)));
            host->then([dialog, typed] {
                HWND edit = GetDlgItem(dialog, IDC_FILENAME);
                ASSERT_TRUE(platform::type_text(edit, typed, 0));
                ASSERT_TRUE(platform::press_key(edit, platform::DialogKey::Enter));
            });
            // Once the dialog and what Open does after it are over.
            host->then([&] { opened = Read(); });
            host->then([] { ASSERT_TRUE(platform::request_close(hWnd)); });
        });
        host->then([] { ASSERT_TRUE(platform::choose_menu_item(hWnd, IDM_OPEN)); });
        static char szNoCmdLine[] = "";
        EXPECT_EQ(WINMAIN(instance, 0, szNoCmdLine, SW_SHOWNORMAL), 0);
        return opened;
    }

    Opened Read() const {
        Opened o;
        o.loaded = bDataFileLoaded;
        o.saved = bDataSaved;
        o.voc = bVocFile;
        o.bar_visible = platform::window_view(hwndscroll)->visible;
        o.path = szFilePath;
        o.name = szFileName;
        o.last = szLastFile;
        o.rate = lSamplingRate;
        if (bDataFileLoaded) {
            for (DWORD i = 0; i < GlobalSize(wDataSelector); ++i)
                o.image.push_back(static_cast<unsigned char>(lpVoiceData[i]));
        }
        for (const auto& box : host->message_boxes()) o.boxes.push_back(box.caption + ": " + box.text);
        return o;
    }

    std::string root = std::filesystem::canonical(dir.path()).string() + "/";
};

TEST_F(CommandLine, ANamedFileOpensAsFileOpenWouldAfterItsDialog) {
    std::filesystem::create_directories(dir.path() / "my voices");
    // 8 kHz at time constant 131, 11,111 Hz at 166.
    corvane_test::write_file(dir.path() / "take1.voc", VocFile(VoiceBlock(131, 0, Samples(300))));
    corvane_test::write_file(dir.path() / "my voices" / "Take 2.VOC", VocFile(VoiceBlock(166, 0, Samples(500, 2))));
    corvane_test::write_file(dir.path() / "my voices" / "raw one.SND", Samples(700, 3));
    corvane_test::write_file(dir.path() / "garbage.voc", Samples(100, 4));

    struct Case {
        const char* what;
        std::string command_line;  // as the file manager hands it over
        std::string typed;         // into the dialog, from the same directory
        bool voc;
        std::vector<platform::BoxAnswer> answers;
        int loaded;
        std::string name;  // szFileName after both
        std::string path;  // szFilePath after both
    } cases[] = {
        {"a bare name in the current directory", "take1.voc", "take1.voc", true, {}, 1, "take1.voc", root},
        {"an absolute path with spaces", root + "my voices/Take 2.VOC", root + "my voices/Take 2.VOC", true, {},
         1, "Take 2.VOC", root + "my voices/"},
        {"a relative path to raw samples", "my voices/raw one.SND", "my voices/raw one.SND", false, {}, 1,
         "raw one.SND", root + "my voices/"},
        {"a file that is not a voice file", "garbage.voc", "garbage.voc", true, {}, 0, "garbage.voc", root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutDriverFile();
        Opened named = Run(c.command_line, c.answers);
        StartAfresh();
        Opened chosen = RunWithDialog(c.typed, c.voc, c.answers);
        StartAfresh();
        EXPECT_EQ(named, chosen);
        EXPECT_EQ(named.loaded, c.loaded);
        EXPECT_EQ(named.name, c.name);
        EXPECT_EQ(named.path, c.path);
        if (c.loaded) {
            EXPECT_EQ(named.saved, 1);
            EXPECT_EQ(named.last, c.name);
            EXPECT_EQ(named.voc, c.voc ? 1 : 0);
            EXPECT_EQ(named.bar_visible, 1);
            EXPECT_TRUE(named.boxes.empty());
        } else {
            EXPECT_EQ(named.last, "");
            EXPECT_EQ(named.bar_visible, 0);
            EXPECT_EQ(named.boxes, std::vector<std::string>{"Corvane Error: Bad file header block!"});
        }
    }
}

TEST_F(CommandLine, TheRatesOfTheNamedFilesAreTheirOwn) {
    PutDriverFile();
    corvane_test::write_file(dir.path() / "fast.voc", VocFile(VoiceBlock(166, 0, Samples(50))));
    EXPECT_EQ(Run("fast.voc").rate, 1000000 / (256 - 166));
}

TEST_F(CommandLine, AMissingFileIsAskedForAndReportedAsOpenReportsIt) {
    PutDriverFile();
    // The file name dialog only lets existing names through, so there is no
    // dialog road to compare with: the file's open asks to retry, then the
    // read reports it.
    Opened named = Run("gone.voc", {IDCANCEL});
    EXPECT_EQ(named.loaded, 0);
    EXPECT_EQ(named.last, "");
    EXPECT_EQ(named.boxes, (std::vector<std::string>{"File Not Found: Cannot find file " + root + "gone.voc.",
                                                     "Corvane Error: Error opening file gone.voc"}));
}

TEST_F(CommandLine, WithoutANameNothingIsOpened) {
    PutDriverFile();
    corvane_test::write_file(dir.path() / "take1.voc", VocFile(VoiceBlock(131, 0, Samples(300))));
    Opened none = Run("");
    EXPECT_EQ(none.loaded, 0);
    EXPECT_EQ(none.name, "");
    EXPECT_TRUE(none.boxes.empty());
    EXPECT_TRUE(host->dialogs().empty());
}

}  // namespace
