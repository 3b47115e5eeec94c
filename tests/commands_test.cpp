// The menu commands through the main window's procedure on the headless
// host: Open, Save, Save As and Exit with the file name dialog and the
// message boxes scripted as the user answers them, the Edit entries, the
// About box, and the close button that asks nothing.  A voice driver of
// the test's own keeps the status word as a card would.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/reset.h"
#include "dialogs/about_dialog.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "platform/controls/list_box.h"
#include "platform/controls/static_text.h"
#include "platform/dialog_input.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/realmode.h"
#include "platform/window_view.h"
#include "resources/dialog_templates.h"
#include "dialog_template_check.h"
#include "program_fixture.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice_file_test.h"

namespace {

using voice_file_test::Bytes;
using voice_file_test::operator+;
using voice_file_test::Samples;
using voice_file_test::VocFile;
using voice_file_test::VoiceBlock;

// The tests fill the %s with Printf and compare whole box texts, so a change of wording in the
// program has to be made here too.
const char* const kNotSaved = "File %s not saved. Save now?";
const char* const kExists = "File exists. Overwrite?";

class Commands : public corvane_test::ProgramFixture {
  protected:
    // The driver's answers are in place before OpenProgramWindow starts the program. The calls
    // made during that start are cleared at the end, so a test's list begins with what its own
    // commands cause.
    void SetUp() override {
        ProgramFixture::SetUp();
        // The canonical form has symbolic links resolved, and the slash at the end matches
        // szFilePath, which ends in a separator. The tests can therefore copy root into szFilePath
        // or compare the two directly.
        root = std::filesystem::canonical(dir.path()).string() + "/";
        // A case of a table starts in an empty directory too.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
        // The function number arrives in the low word of ebx. Initialise answers 0 in the low word
        // of eax and leaves the high word alone. Output and input set the status to 1, and nothing
        // here ends a voice by itself: it counts as running until a stop call sets 0, however long
        // a test takes.
        AnswerDriverCalls([this](platform::RealModeRegisters& regs) {
            WORD function = static_cast<WORD>(regs.ebx);
            calls.push_back(function);
            if (function == ctvoice::kInitialise) regs.eax &= 0xFFFF0000u;
            if (function == ctvoice::kOutputVoice || function == ctvoice::kInputVoice) SetStatus(1);
            if (function == ctvoice::kStopVoice) {
                SetStatus(0);
                // Records whether the image was still loaded at the moment of the stop. The Exit
                // tests need this order, which can no longer be read from the state once the
                // command is over.
                stopped_with_image.push_back(bDataFileLoaded);
            }
        });
        PutDriverFile();

        ASSERT_NE(OpenProgramWindow(), 0);
        window = hWnd;
        ASSERT_NE(dwDosMemoryDriver, 0u) << "the test's driver is loaded";
        calls.clear();
    }

    // Writes into the loaded driver's own memory at the status word's offset, so it needs
    // wDriverSelector to be valid, that is, a driver already loaded.
    void SetStatus(WORD value) { MAKELP<WORD>(wDriverSelector, ctvoice::kStatusWordOffset)[0] = value; }
    // SendMessage returns after the window procedure has handled the command. Answers and dialog
    // scripts must be queued before this call, and the state can be checked right after it;
    // repainting still waits for Pump.
    void Command(WORD id) { SendMessage(window, WM_COMMAND, id, 0); }
    // Asks about the handle kept by SetUp, so the answer does not depend on what hWnd holds after
    // the program has closed its window.
    bool Alive() const { return IsWindow(window); }

    // The next file name dialog: the user picks the type, types the name
    // and presses Enter.
    void ChooseInDialog(const std::string& name, bool voc = true) {
        // The script runs later, when the dialog opens, so it takes name and voc by value. Typing
        // and Enter form a further queued action that follows the click on the type. Calls add up:
        // two calls in a row serve two dialogs in that order, as after a No to the overwrite
        // question.
        host->on_dialog("OPENFILE", [this, name, voc](HWND dialog) {
            ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, voc ? IDC_VOCFILE : IDC_SNDFILE)));
            host->then([dialog, name] {
                ASSERT_TRUE(platform::type_text(GetDlgItem(dialog, IDC_FILENAME), name));
                ASSERT_TRUE(platform::press_key(GetDlgItem(dialog, IDC_FILENAME), platform::DialogKey::Enter));
            });
        });
    }
    void CancelDialog() {
        host->on_dialog("OPENFILE", [](HWND dialog) { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDCANCEL))); });
    }
    // Counts since SetUp, so the dialog that opened a test's file is included. Tests that open a
    // file first subtract 1 or expect 1 for no further dialog.
    int DialogsRun(const std::string& name) const {
        return static_cast<int>(std::count(host->dialogs().begin(), host->dialogs().end(), name));
    }

    // A VOC of n samples at time constant 131 (8000 Hz) in the test's
    // directory, opened through File > Open.
    Bytes WriteVoc(const std::string& name, std::size_t n = 500) {
        // The rate follows from the time constant as 1000000 / (256 - 131) = 8000. The single 0
        // byte after the voice block is the terminator block that ends a VOC file. The bytes are
        // returned so that a test can derive the expected file from them.
        Bytes file = VocFile(VoiceBlock(131, 0, Samples(n)) + Bytes{0});
        corvane_test::write_file(dir.path() / name, file);
        return file;
    }
    // Pump comes last so that the repaint and other waiting messages of the Open are done before
    // the test goes on. A failing ASSERT here leaves this helper but not the test that called it.
    void OpenVoc(const std::string& name) {
        ChooseInDialog(name);
        Command(IDM_OPEN);
        ASSERT_EQ(bDataFileLoaded, 1) << "opened " << name;
        Pump();
    }
    // An unsaved recording of 1.5 s, named "Untitled.VOC".
    void Record() {
        // Record prepares, Start begins and Stop ends the recording; the test clock is moved by
        // hand in between, so no real time passes. The driver calls this causes are dropped at the
        // end, leaving the list empty for the test. The directory in szFilePath is not set here: a
        // test that saves in place has to set it.
        Command(ID_RECORD);
        Command(ID_START);
        clock.advance_ms(1500);
        Command(ID_STOP);
        ASSERT_EQ(bDataFileLoaded, 1);
        ASSERT_EQ(bDataSaved, 0);
        ASSERT_STREQ(szFileName, "Untitled.VOC");
        Pump();
        calls.clear();
    }
    // Gives the texts of the boxes shown since SetUp, in order. Comparing the whole list catches
    // an unexpected extra box as well as a missing one.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : host->message_boxes()) texts.push_back(box.text);
        return texts;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.path() / name); }

    std::string root;
    HWND window = 0;
    std::vector<WORD> calls;
    std::vector<int> stopped_with_image;  // bDataFileLoaded at each stop call
};

// The buffer holds 256 bytes with the terminator, so names must stay short: kNotSaved has 26
// characters besides its %s, which leaves 229 for the name.
std::string Printf(const char* format, const char* name) {
    char text[256];
    wsprintf(text, format, name);
    return text;
}

// ---------------------------------------------------------------------------

TEST(SameAsLastFile, ComparesTheCurrentNamesLengthWithoutRegardToCase) {
    // The length that counts is that of szFileName. For "Untitled.VOC" 12 characters are compared,
    // so ".bak" after them in the last name makes no difference, while "Untitled.VO" ends after 11
    // and differs at the twelfth.
    struct Case {
        const char* last;
        const char* name;
        int same;
    } cases[] = {
        {"Untitled.VOC", "Untitled.VOC", 1},
        {"untitled.voc", "UNTITLED.VOC", 1},
        {"Untitled.VOC.bak", "Untitled.VOC", 1},  // longer, its start matches
        {"Untitled.VO", "Untitled.VOC", 0},       // shorter
        {"", "Untitled.VOC", 0},
        {"Take1.VOC", "Take2.VOC", 0},
    };
    for (const Case& c : cases) {
        std::strcpy(szLastFile, c.last);
        std::strcpy(szFileName, c.name);
        EXPECT_EQ(SameAsLastFile(), c.same) << '"' << c.last << "\" against \"" << c.name << '"';
    }
    // This test has no fixture to clean up after it. Without the reset, "Take1.VOC" and
    // "Take2.VOC" would stay in the shared names for the tests that follow in the same process.
    ResetSharedState();
}

TEST_F(Commands, OpenShowsTheVoiceWithItsBarAndRateAndCountsAsSaved) {
    WriteVoc("take.voc");
    ChooseInDialog("take.voc");
    Command(IDM_OPEN);
    EXPECT_EQ(bDataFileLoaded, 1);
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_STREQ(szLastFile, "take.voc");
    EXPECT_TRUE(platform::window_view(hwndscroll)->visible);
    EXPECT_TRUE(platform::window_view(hwndstatic)->visible);
    EXPECT_TRUE(platform::window_view(hWnd)->paint_pending);
    // The command has only marked the window for painting. Clearing what was drawn before makes
    // the texts found below come from the one repaint that Pump lets through.
    host->drawing(hWnd).clear();
    Pump();
    EXPECT_EQ(platform::window_view(hwndstatic)->text, "8000");
    std::vector<std::string> texts = host->drawing(hWnd).texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "take.voc"), texts.end()) << "the file's name is drawn";
    EXPECT_TRUE(host->message_boxes().empty());
}

// Open gives up the current image before it asks for a name, so cancelling the dialog does not
// bring the image back. The second row shows that an unsaved image first needs the user's No.
TEST_F(Commands, OpenThenCancelLeavesNoVoiceAndARepaintedWindow) {
    struct Case {
        const char* name;
        bool unsaved;
        int answer;  // to the save question
    } cases[] = {{"saved image", false, 0}, {"unsaved image answered No", true, IDNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteVoc("take.voc");
        OpenVoc("take.voc");
        if (c.unsaved) {
            // One step on the rate bar is the tests' way to make an opened image unsaved: it
            // raises the time constant from 131 to 132 and leaves the samples as they are.
            ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
            Pump();
            ASSERT_EQ(bDataSaved, 0);
            host->answer_message_boxes({c.answer});
        }
        CancelDialog();
        Command(IDM_OPEN);
        EXPECT_EQ(bDataFileLoaded, 0);
        EXPECT_EQ(BoxTexts(), c.unsaved ? std::vector<std::string>{Printf(kNotSaved, "take.voc")}
                                        : std::vector<std::string>{});
        EXPECT_FALSE(platform::window_view(hwndscroll)->visible);
        EXPECT_FALSE(platform::window_view(hwndstatic)->visible);
        EXPECT_TRUE(platform::window_view(hWnd)->paint_pending);
        host->drawing(hWnd).clear();
        Pump();
        std::vector<std::string> texts = host->drawing(hWnd).texts();
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "take.voc"), texts.end()) << "no voice is drawn";
        TearDown();
        SetUp();
    }
}

// The counterpart of the test before: Cancel at the save question ends the command before anything
// is released. No dialog is scripted for the second Open, and the count of 1 shows that none came.
TEST_F(Commands, OpenAnsweredCancelKeepsTheImageAndAsksNoName) {
    WriteVoc("take.voc");
    OpenVoc("take.voc");
    ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
    Pump();
    host->answer_message_boxes({IDCANCEL});
    Command(IDM_OPEN);
    EXPECT_EQ(bDataFileLoaded, 1);
    EXPECT_EQ(bCancel, 1);
    EXPECT_EQ(DialogsRun("OPENFILE"), 1) << "only the first Open's dialog";
    EXPECT_TRUE(platform::window_view(hwndscroll)->visible);
}

// A recording is named "Untitled.VOC", and Save writes it directly only if the last opened or
// saved name matches that, in whatever case. Otherwise the user is asked for a name, so a
// recording does not silently replace an "Untitled.VOC" that this session has not dealt with.
TEST_F(Commands, SaveAfterARecordingGoesThroughSaveAsUnlessUntitledWasTheLastName) {
    struct Case {
        const char* last;
        bool in_place;
    } cases[] = {
        {"", false},
        {"take.voc", false},
        {"Untitled.VOC", true},
        {"UNTITLED.voc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("last name \"") + c.last + '"');
        std::strcpy(szLastFile, c.last);
        // Save in place writes to szFilePath followed by szFileName. Without this line the file
        // would not land in the test's directory, where Exists looks for it.
        std::strcpy(szFilePath, root.c_str());
        Record();
        CancelDialog();
        Command(IDM_SAVE);
        EXPECT_EQ(DialogsRun("OPENFILE"), c.in_place ? 0 : 1);
        EXPECT_EQ(Exists("Untitled.VOC"), c.in_place);
        EXPECT_EQ(bDataSaved, c.in_place ? 1 : 0);
        EXPECT_EQ(bCancel, c.in_place ? 0 : 1);
        EXPECT_STREQ(szLastFile, c.last) << "Save itself never changes the last name";
        EXPECT_TRUE(host->message_boxes().empty());
        TearDown();
        SetUp();
    }
}

TEST_F(Commands, SaveAfterOpenWritesARateChangeInPlaceAndNothingWhenNothingChanged) {
    Bytes file = WriteVoc("take.voc");
    OpenVoc("take.voc");
    // With the file gone, a write would show as the file coming back. It also means that the
    // second Save has to produce the whole file from memory, not patch one on disk.
    std::filesystem::remove(dir.path() / "take.voc");
    Command(IDM_SAVE);
    EXPECT_FALSE(Exists("take.voc")) << "nothing changed: nothing written";

    ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
    Pump();
    Command(IDM_SAVE);
    EXPECT_EQ(DialogsRun("OPENFILE"), 1) << "no dialog for the Save";
    EXPECT_TRUE(host->message_boxes().empty());
    EXPECT_EQ(bDataSaved, 1);
    EXPECT_EQ(bCancel, 0);
    Bytes expected = file;
    // A VOC header takes 26 bytes and the block's type and length another 4, so the time constant
    // is at offset 26 + 4 = 30. The value 132 stands for 1000000 / (256 - 132), about 8064 Hz.
    expected[30] = 132;  // the voice block's time constant, one step up
    EXPECT_EQ(corvane_test::read_file(dir.path() / "take.voc"), expected);
}

TEST_F(Commands, SaveAsOntoAnExistingFileDoesWhatTheAnswerSays) {
    struct Case {
        const char* name;
        int answer;
        int dialogs;
        const char* file_name_after;
        bool saved;
    } cases[] = {
        {"Yes overwrites", IDYES, 1, "old.voc", true},
        {"No brings the dialog back", IDNO, 2, "new.voc", true},
        {"Cancel restores the name", IDCANCEL, 1, "take.voc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteVoc("take.voc", 400);
        Bytes old = WriteVoc("old.voc", 100);
        OpenVoc("take.voc");
        ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
        Pump();
        // Save As should write the opened file with just the new time constant, so the expected
        // bytes are built from the file on disk before the command runs. The sizes of 400 and 100
        // samples keep the two files apart in the checks below.
        Bytes take = corvane_test::read_file(dir.path() / "take.voc");
        take[30] = 132;
        host->answer_message_boxes({c.answer});
        ChooseInDialog("old.voc");
        // After No the program asks for a name again, so a second dialog has to be scripted. The
        // new name does not exist yet, which is why one overwrite question is all that is
        // expected.
        if (c.answer == IDNO) ChooseInDialog("new.voc");
        Command(IDM_SAVEAS);
        EXPECT_EQ(DialogsRun("OPENFILE") - 1, c.dialogs);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kExists});
        // A failed EXPECT above does not stop the test, so the list may be empty here, and reading
        // its first element would then be undefined.
        if (!host->message_boxes().empty()) {
            EXPECT_EQ(host->message_boxes()[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        EXPECT_STREQ(szFileName, c.file_name_after);
        EXPECT_EQ(bDataSaved, c.saved ? 1 : 0);
        EXPECT_EQ(bCancel, c.saved ? 0 : 1);
        EXPECT_STREQ(szLastFile, c.saved ? c.file_name_after : "take.voc");
        EXPECT_EQ(corvane_test::read_file(dir.path() / "old.voc"), c.answer == IDYES ? take : old);
        if (c.answer == IDNO) {
            EXPECT_EQ(corvane_test::read_file(dir.path() / "new.voc"), take);
        }
        TearDown();
        SetUp();
    }
}

// A listed name longer than the 80 characters the user may type, double-
// clicked: Open loads that file, and Save As asks whether to overwrite it
// and, answered Yes, writes it, not a file of a name cut short.
TEST_F(Commands, ALongListedNameDoubleClickedIsThatFile) {
    // The name has 120 + 4 = 124 characters: more than the 80 that can be typed, yet within what a
    // Linux file name may have. It can therefore be picked from the list but not entered by hand.
    const std::string long_name = std::string(120, 'l') + ".voc";
    auto double_click = [this, long_name] {
        host->on_dialog("OPENFILE", [long_name](HWND d) {
            HWND list = GetDlgItem(d, IDC_FILELIST);
            // The items are copied into one vector, so that the search, its end and the index
            // worked out from them belong to the same object.
            const auto items = platform::list_box_view(list)->items;
            auto it = std::find(items.begin(), items.end(), long_name);
            ASSERT_NE(it, items.end()) << "listed";
            platform::double_click_list_item(list, static_cast<int>(it - items.begin()));
        });
    };
    Bytes old = WriteVoc(long_name, 100);
    double_click();
    Command(IDM_OPEN);
    ASSERT_EQ(bDataFileLoaded, 1);
    EXPECT_EQ(std::string(szFileName), long_name);
    Pump();
    WriteVoc("take.voc", 400);
    OpenVoc("take.voc");
    ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
    Pump();
    Bytes take = corvane_test::read_file(dir.path() / "take.voc");
    take[30] = 132;
    // A directory iterator promises no order, so the names are sorted before two listings can be
    // compared.
    auto entries = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken when both files exist and before Save As. Overwriting the long name adds no entry,
    // while a name cut at 80 characters, for example, would show as an extra one.
    const std::vector<std::string> before = entries();
    host->answer_message_boxes({IDYES});
    double_click();
    Command(IDM_SAVEAS);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kExists});
    EXPECT_EQ(std::string(szFileName), long_name);
    EXPECT_EQ(corvane_test::read_file(dir.path() / long_name), take);
    EXPECT_EQ(entries(), before) << "no file of a name cut short";
}

TEST_F(Commands, SaveAsWithoutAnImageAsksNothing) {
    Command(IDM_SAVEAS);
    Command(IDM_SAVE);
    EXPECT_TRUE(host->dialogs().empty());
    EXPECT_TRUE(host->message_boxes().empty());
}

TEST_F(Commands, ExitWithUnsavedChangesDoesWhatTheAnswerSays) {
    // The road a Save takes is set up through the shared names. "Untitled.VOC" as the last name
    // makes it save in place, and an empty last name sends it through Save As. For Fails the
    // directory is one that does not exist, so the in-place save cannot open its file.
    enum class Save { None, InPlace, ThroughSaveAs, Fails };
    struct Case {
        const char* name;
        int answer;
        Save save;
        bool closes;
    } cases[] = {
        {"Cancel keeps the program and its image", IDCANCEL, Save::None, false},
        {"No closes without saving", IDNO, Save::None, true},
        {"Yes saves in place and closes", IDYES, Save::InPlace, true},
        {"Yes saves through Save As and closes", IDYES, Save::ThroughSaveAs, true},
        {"Yes with a failing save keeps the program", IDYES, Save::Fails, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(szFilePath, root.c_str());
        if (c.save == Save::Fails) std::strcpy(szFilePath, (root + "gone/").c_str());
        if (c.save == Save::InPlace || c.save == Save::Fails) std::strcpy(szLastFile, "Untitled.VOC");
        Record();
        host->answer_message_boxes({c.answer});
        if (c.save == Save::ThroughSaveAs) ChooseInDialog("kept.voc");
        Command(IDM_EXIT);
        EXPECT_EQ(Alive(), !c.closes);
        EXPECT_EQ(DialogsRun("OPENFILE"), c.save == Save::ThroughSaveAs ? 1 : 0);
        std::vector<std::string> expected{Printf(kNotSaved, "Untitled.VOC")};
        // The failing save reports its error after the question, so two boxes are expected in this
        // order. The program must then stay open, since closing would lose the recording that the
        // user asked to keep.
        if (c.save == Save::Fails) expected.push_back(Printf("Error opening file %s", "Untitled.VOC"));
        EXPECT_EQ(BoxTexts(), expected);
        EXPECT_EQ(Exists("Untitled.VOC"), c.save == Save::InPlace);
        EXPECT_EQ(Exists("kept.voc"), c.save == Save::ThroughSaveAs);
        if (!c.closes) {
            EXPECT_EQ(bDataFileLoaded, 1) << "the image stays";
            EXPECT_EQ(bDataSaved, 0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Commands, ExitStopsThePlayingVoiceBeforeItsImageIsReleased) {
    WriteVoc("take.voc");
    OpenVoc("take.voc");
    Command(ID_PLAY);
    ASSERT_NE(DriverStatus(), 0);
    Command(IDM_EXIT);
    EXPECT_FALSE(Alive());
    ASSERT_FALSE(stopped_with_image.empty()) << "the voice was never stopped";
    // The first stop is the one that matters, because it has to happen while the driver's samples
    // are still in memory. Later stops on the way out may find the image already gone.
    EXPECT_EQ(stopped_with_image.front(), 1) << "the driver was stopped only after the image was gone";
    EXPECT_TRUE(host->message_boxes().empty()) << "a saved image asks nothing";
}

// Exit with a voice playing and unsaved: the voice plays on through the
// question, and stops, before its image goes, only for an answer that
// lets the image go.
TEST_F(Commands, ExitStopsThePlayingVoiceOnlyWhenTheAnswerLetsTheImageGo) {
    struct Case {
        const char* name;
        int answer;
        bool closes;
        bool playing_after;
    } cases[] = {
        {"Cancel keeps it playing", IDCANCEL, false, true},
        {"No stops it, then closes", IDNO, true, false},
        {"Yes saves through Save As, which stops it, and closes", IDYES, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteVoc("take.voc");
        OpenVoc("take.voc");
        ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
        Pump();
        Command(ID_PLAY);
        ASSERT_NE(DriverStatus(), 0);
        // Both lists are emptied once the voice is playing, so that stops made while opening the
        // file or starting playback are not taken for stops made by Exit.
        calls.clear();
        stopped_with_image.clear();
        host->answer_message_boxes({c.answer});
        if (c.answer == IDYES) ChooseInDialog("kept.voc");
        Command(IDM_EXIT);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Printf(kNotSaved, "take.voc")});
        EXPECT_EQ(Alive(), !c.closes);
        if (c.playing_after) {
            EXPECT_EQ(std::count(calls.begin(), calls.end(), ctvoice::kStopVoice), 0) << "no stop";
            EXPECT_NE(DriverStatus(), 0);
            EXPECT_EQ(bDataFileLoaded, 1);
        } else {
            ASSERT_FALSE(stopped_with_image.empty()) << "the voice was never stopped";
            EXPECT_EQ(stopped_with_image.front(), 1) << "stopped only after the image was gone";
        }
        TearDown();
        SetUp();
    }
}

// Cancel at the overwrite question puts back the directory, the name and
// the type with it: the next Save writes the opened file in place and in
// its own type, not the file whose overwrite was declined, nor in the type
// that dialog had chosen.  No, then Cancel in the dialog, likewise.
TEST_F(Commands, ADeclinedOverwriteThenSaveWritesTheOpenedFile) {
    struct Case {
        const char* name;
        int first, second;  // the answers to the overwrite question, 0 for none
        int dialogs;        // of Save As
        bool voc;           // the opened file is a .VOC; Save As chooses the other type
    } cases[] = {
        {"Cancel at the question", IDCANCEL, 0, 1, true},
        {"No, then Cancel in the dialog", IDNO, 0, 2, true},
        {"No, then Cancel at the question", IDNO, IDCANCEL, 2, true},
        {".SND opened, Cancel at the question", IDCANCEL, 0, 1, false},
        {".SND opened, No, then Cancel in the dialog", IDNO, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file to be declined has the same name as the opened .VOC and differs from it by its
        // directory. If Save As put back the name but not szFilePath, the Save that follows would
        // write into sub.
        std::filesystem::create_directory(dir.path() / "sub");
        const std::string opened = c.voc ? "take.voc" : "take.snd";
        Bytes take;
        if (c.voc) {
            WriteVoc(opened, 400);
            take = corvane_test::read_file(dir.path() / opened);
            take[30] = 132;
        } else {
            // Raw samples have no header to hold a rate, so the rate change leaves the expected
            // bytes as they were. Had the type stayed .VOC after the declined Save As, the file
            // would gain a header and no longer match.
            take = Samples(400);
            corvane_test::write_file(dir.path() / opened, take);
        }
        Bytes declined = WriteVoc("sub/take.voc", 100);
        ChooseInDialog(opened, c.voc);
        Command(IDM_OPEN);
        ASSERT_EQ(bDataFileLoaded, 1);
        Pump();
        ASSERT_TRUE(platform::scroll_action(hwndscroll, SB_LINERIGHT, 0));
        Pump();
        ASSERT_EQ(bDataSaved, 0);
        if (c.second) host->answer_message_boxes({c.first, c.second});
        else host->answer_message_boxes({c.first});
        // Save As picks the type opposite to the opened file's, so the check of bVocFile below
        // fails unless the cancelled command puts the old type back.
        ChooseInDialog("sub/take.voc", !c.voc);
        if (c.first == IDNO) {
            if (c.second) ChooseInDialog("sub/take.voc", !c.voc);
            else CancelDialog();
        }
        Command(IDM_SAVEAS);
        EXPECT_EQ(DialogsRun("OPENFILE") - 1, c.dialogs);
        EXPECT_EQ(bCancel, 1);
        EXPECT_STREQ(szFileName, opened.c_str());
        EXPECT_EQ(szFilePath, root);
        EXPECT_EQ(bVocFile, c.voc ? 1 : 0);
        // With the name restored, it matches the last opened name again, so this Save needs no
        // dialog. That makes it a test of all three restored values at once: directory, name and
        // type.
        Command(IDM_SAVE);
        EXPECT_EQ(DialogsRun("OPENFILE") - 1, c.dialogs) << "Save writes in place, asking nothing";
        EXPECT_EQ(corvane_test::read_file(dir.path() / "sub/take.voc"), declined) << "the declined file";
        EXPECT_EQ(corvane_test::read_file(dir.path() / opened), take) << "the opened file, in its own type";
        EXPECT_EQ(bDataSaved, 1);
        TearDown();
        SetUp();
    }
}

// The recording is unsaved, the state in which the Exit entry would ask. No answer is scripted,
// and the empty list of boxes shows that closing the window takes a different road.
TEST_F(Commands, ClosingFromTheWindowsCloseButtonAsksNothing) {
    Record();
    ASSERT_TRUE(platform::request_close(hWnd));
    Pump();
    EXPECT_FALSE(Alive());
    EXPECT_TRUE(host->message_boxes().empty());
}

TEST_F(Commands, EditEntriesStopPlaybackAndSayTheyAreNotThereYet) {
    for (WORD id : {IDM_UNDO, IDM_CUT, IDM_COPY, IDM_PASTE}) {
        SCOPED_TRACE(id);
        WriteVoc("take.voc");
        OpenVoc("take.voc");
        Command(ID_PLAY);
        ASSERT_NE(DriverStatus(), 0);
        calls.clear();
        ASSERT_TRUE(platform::choose_menu_item(hWnd, id));
        Pump();
        // The list was emptied after playback began, so the entry must cause exactly one driver
        // call, the stop, and nothing else.
        EXPECT_EQ(calls, std::vector<WORD>{ctvoice::kStopVoice});
        ASSERT_EQ(host->message_boxes().size(), 1u);
        const platform::ShownMessageBox& box = host->message_boxes()[0];
        EXPECT_EQ(box.text, "This function is not yet available.");
        EXPECT_EQ(box.caption, "Corvane");
        EXPECT_EQ(box.flags, MB_OK | MB_ICONASTERISK);
        EXPECT_EQ(box.owner, hWnd);
        EXPECT_EQ(bDataFileLoaded, 1);
        TearDown();
        SetUp();
    }
}

// The template as the resource must hold it, each style written out in full
// so that a wrong style constant shows too.  An icon static's text names
// its icon.
TEST(AboutBox, TheTemplate) {
    constexpr DWORD kRightText = 0x50000002;   // child, visible, SS_RIGHT
    constexpr DWORD kCentredText = 0x50000001; // child, visible, SS_CENTER
    constexpr DWORD kIcon = 0x50000003;        // child, visible, SS_ICON
    constexpr DWORD kPush = 0x50010000;        // child, visible, tab stop, BS_PUSHBUTTON
    // The ids stand as plain numbers, like the styles, so the check does not move along with the
    // header's constants. 101, 102 and 104 are the version, purpose and icon controls, and 1 is
    // IDOK.
    const DLGITEMTEMPLATE expected[] = {
        {101, "STATIC", "Corvane, Version 2.1", 28, 6, 94, 9, kRightText},
        {102, "STATIC", "VOC. File Recorder/Player for the Creative Labs SoundBlaster", 11, 22, 101, 26,
         kCentredText},
        {104, "STATIC", "VANTO", 4, 3, 15, 16, kIcon},
        {1, "BUTTON", "OK", 44, 77, 32, 12, kPush},
    };
    // WS_POPUP | WS_CAPTION | DS_MODALFRAME: no system menu
    corvane_test::ExpectDialogTemplate(
        AboutBoxDialog,
        {0x80C00080u, 70, 35, 124, 93, "About Corvane", expected, static_cast<UINT>(std::size(expected))});
}

TEST_F(Commands, AboutBoxShowsItsIconAndTextsAndClosesOnlyThroughOk) {
    struct Case {
        const char* name;
        bool click;  // a click on OK, else Enter
    } cases[] = {{"OK clicked", true}, {"Enter pressed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteVoc("take.voc");
        OpenVoc("take.voc");
        Command(ID_PLAY);
        calls.clear();
        HWND about = 0;
        bool open_after_escape = false;
        host->on_dialog("AboutBox", [&](HWND dialog) {
            about = dialog;
            ASSERT_TRUE(platform::press_key(dialog, platform::DialogKey::Escape));
            // The look at the box is a separate queued action, so that Escape has been dealt with
            // before it. The handle is captured by value because the script's parameter is gone by
            // then, while the flag lives in the loop body until the checks.
            host->then([&, dialog] {
                open_after_escape = IsWindow(dialog) && platform::window_view(dialog)->visible;
                HWND ok = GetDlgItem(dialog, IDOK);
                ASSERT_TRUE(c.click ? platform::click_button(ok) : platform::press_key(dialog, platform::DialogKey::Enter));
            });
        });
        ASSERT_TRUE(platform::choose_menu_item(hWnd, IDM_ABOUT));
        Pump();
        EXPECT_EQ(host->dialogs(), (std::vector<std::string>{"OPENFILE", "AboutBox"}));
        EXPECT_TRUE(open_after_escape) << "Escape closed the box";
        // If the box had closed at Escape, the action that presses OK or Enter would have been
        // left in the queue.
        EXPECT_EQ(host->pending_actions(), 0u) << "the box never waited for OK";
        EXPECT_FALSE(IsWindow(about));
        EXPECT_TRUE(calls.empty()) << "the voice plays on";
        TearDown();
        SetUp();
    }
}

TEST_F(Commands, AboutBoxHoldsItsControlsAndTheIconVanto) {
    HWND about = 0;
    // The values are collected while the box is open, since its controls are gone once OK has
    // closed it. The checks run afterwards on these copies.
    struct Seen {
        std::string caption, version, purpose;
        HICON icon = 0;
        DWORD style = 0;
        RECT icon_place{}, version_place{};
    } seen;
    host->on_dialog("AboutBox", [&](HWND dialog) {
        about = dialog;
        auto view = platform::window_view(dialog);
        seen.caption = view->text;
        seen.style = view->style;
        seen.version = platform::window_view(GetDlgItem(dialog, IDC_ABOUTVERSION))->text;
        seen.purpose = platform::window_view(GetDlgItem(dialog, IDC_ABOUTPURPOSE))->text;
        seen.icon = platform::static_view(GetDlgItem(dialog, IDC_ABOUTICON)).value().icon;
        seen.icon_place = platform::window_view(GetDlgItem(dialog, IDC_ABOUTICON))->rect;
        seen.version_place = platform::window_view(GetDlgItem(dialog, IDC_ABOUTVERSION))->rect;
        ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDOK)));
    });
    Command(IDM_ABOUT);
    ASSERT_NE(about, 0) << "no About box";
    EXPECT_EQ(seen.caption, "About Corvane");
    EXPECT_EQ(seen.style & WS_SYSMENU, 0u) << "no system menu";
    EXPECT_EQ(seen.version, "Corvane, Version 2.1");
    EXPECT_EQ(seen.purpose, "VOC. File Recorder/Player for the Creative Labs SoundBlaster");
    EXPECT_NE(seen.icon, 0);
    EXPECT_EQ(seen.icon, LoadIcon(instance, "VANTO"));
    EXPECT_NE(platform::icon_picture(seen.icon), nullptr);
    // The icon's control takes the icon's 32 x 32 at the template's place,
    // not the 15 x 16 dialog units, which cut the picture; the version
    // beside it keeps its template's size.
    const RECT& icon = seen.icon_place;
    EXPECT_EQ(icon.right - icon.left, 32);
    EXPECT_EQ(icon.bottom - icon.top, 32);
    EXPECT_GT(icon.left, 0);
    EXPECT_GT(icon.top, 0);
    // The right edge of a RECT lies just outside it, so equal values mean that the icon and the
    // version line touch without overlapping.
    EXPECT_LE(icon.right, seen.version_place.left) << "the icon reaches under the version line";
}

}  // namespace
