// The hardware settings dialog and the Hardware command, the whole program
// on the headless host: the version text, the radio buttons the procedure
// checks, the patching of the loaded driver image, the re-initialisation
// with functions 9 and 3, the card's messages, "Save settings?" and the
// driver file written back where it was loaded from.  A driver file of the
// test's own answers the driver calls through a real-mode escape; each
// call records the image's fields as the driver saw them.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <functional>

#include "app/main_window.h"
#include "dialogs/hardware_settings_dialog.h"
#include "driver/ct_voice.h"
#include "platform/controls/button.h"
#include "platform/dialog_input.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/realmode.h"
#include "platform/window_view.h"
#include "resources/dialog_templates.h"
#include "dialog_template_check.h"
#include "program_fixture.h"
#include "state/shared.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The size matters to the full-disk case as well, which limits files to half of it, 128 bytes, so
// that the save cannot finish.
constexpr std::size_t kDriverBytes = 256;

// A driver call and the image's fields at that moment.
struct DriverCall {
    // This is the function number as it came in EBX; the other members are read from the image in
    // memory.
    std::uint32_t function = 0;
    WORD io_address = 0;
    BYTE irq = 0;
    WORD init_word = 0;
    BYTE init_byte = 0;
    // Whole records are compared, so one expectation covers both the function and the state of the
    // image when it was called.
    bool operator==(const DriverCall&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DriverCall& c) {
    // The unary plus turns a BYTE into an int; without it the stream would print a character. The
    // final std::dec puts the stream back for whatever is printed next.
    return os << "{function " << c.function << std::hex << ", I/O 0x" << c.io_address << ", IRQ 0x" << +c.irq
              << ", 0x" << c.init_word << ", 0x" << +c.init_byte << std::dec << "}";
}

void PutWord(Bytes& bytes, std::size_t offset, WORD value) {
    // The low byte goes first, as the driver image stores its words: 0x240 becomes 0x40, 0x02.
    bytes[offset] = LOBYTE(value);
    bytes[offset + 1] = HIBYTE(value);
}

// A driver file whose entry hands every call to the test's routine, with
// the card's settings at their places, the two initialisation fields
// holding what a re-initialisation must replace, and every other byte
// distinct, so a file written back can be compared byte by byte.
Bytes DriverFile(WORD io_address = 0x220, BYTE irq = 7) {
    Bytes file(kDriverBytes);
    // As 7 is odd, i * 7 + 3 takes each value modulo 256 once over the 256 bytes: index 0 gives 3,
    // and index 37 gives 262, stored as 6.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<unsigned char>(i * 7 + 3);
    // The entry and the fields are written after the fill, which would otherwise overwrite them.
    corvane_test::PutTestDriverEntry(file);
    PutWord(file, ctvoice::kIoAddressOffset, io_address);
    file[ctvoice::kIrqOffset] = irq;
    // These two values show when the program patched the image: a recorded call that still has
    // 0xA5A5 and 0x5A came before the patch, one with the kInit values after it.
    PutWord(file, ctvoice::kInitWordOffset, 0xA5A5);
    file[ctvoice::kInitByteOffset] = 0x5A;
    // The fill would leave two different bytes here, and so a nonzero status. Zero is the idle
    // state; the test of a playing voice sets the word to 1 once the driver is loaded.
    PutWord(file, ctvoice::kStatusWordOffset, 0);
    return file;
}

// What a successful save writes: the loaded file with the choice and the
// two initialisation fields.
Bytes Patched(Bytes file, WORD io_address, BYTE irq) {
    // The file was passed by value, so the caller's copy, usually the member loaded, stays as it
    // was for further comparisons.
    PutWord(file, ctvoice::kIoAddressOffset, io_address);
    file[ctvoice::kIrqOffset] = irq;
    PutWord(file, ctvoice::kInitWordOffset, ctvoice::kInitWordValue);
    file[ctvoice::kInitByteOffset] = ctvoice::kInitByteValue;
    return file;
}

bool Checked(HWND dialog, int id) { return platform::button_view(GetDlgItem(dialog, id))->checked; }

// The buttons checked in the dialog, among the IRQ and the I/O buttons.
std::vector<int> CheckedButtons(HWND dialog) {
    std::vector<int> checked;
    // The result follows the order of this list, IRQ buttons before I/O buttons, and the expected
    // vectors have to be written in the same order.
    for (int id : {IDC_IRQ2, IDC_IRQ3, IDC_IRQ5, IDC_IRQ7, IDC_IO210, IDC_IO220, IDC_IO230, IDC_IO240,
                   IDC_IO250, IDC_IO260})
        if (Checked(dialog, id)) checked.push_back(id);
    return checked;
}

std::string Text(HWND dialog, int id) {
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A failed assertion returns from this helper only; the step that called it runs on, though the
// test is marked as failed.
void Click(HWND dialog, int id) { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, id))) << "button " << id; }

using Step = std::function<void(HWND dialog)>;

// Runs the whole program against a driver whose calls are answered here. A test puts a driver file
// in place, queues answers for the card and the message boxes, calls Run with its steps, and
// afterwards looks at the recorded calls, the boxes shown and the file on disk. What a dialog
// shows must be read inside a step, while the dialog still exists.
class HardwareSettingsTest : public corvane_test::ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        AnswerDriverCalls([this](platform::RealModeRegisters& regs) {
            // The record is made before the call is answered and reads the image through
            // lpVoiceDriver, so it holds what the driver would have found at its entry.
            calls.push_back({regs.ebx, *(lpVoiceDriver + ctvoice::kIoAddressOffset).as<WORD>(),
                             *(lpVoiceDriver + ctvoice::kIrqOffset).as<BYTE>(),
                             *(lpVoiceDriver + ctvoice::kInitWordOffset).as<WORD>(),
                             *(lpVoiceDriver + ctvoice::kInitByteOffset).as<BYTE>()});
            switch (regs.ebx) {
                case ctvoice::kDriverVersion:
                    // The version is in the low 16 bits. The upper half holds other bits on
                    // purpose of the call's contract, so the text comes out right only when the
                    // program ignores them.
                    regs.eax = 0xABCD0000u | version;
                    break;
                case ctvoice::kInitialise: {
                    init_windows.push_back(regs.edx);
                    std::uint16_t answer = 0;
                    // Answers are used in order, one for each initialisation. With the queue empty
                    // the answer stays 0, which the tests that queue nothing count on as success.
                    if (!init_answers.empty()) answer = init_answers.front(), init_answers.pop_front();
                    // Only the low word carries the answer; the upper half of EAX goes back as it
                    // came.
                    regs.eax = (regs.eax & 0xFFFF0000u) | answer;
                    break;
                }
                // Stopping puts the status word back to 0, so a voice marked as playing is idle
                // from here on.
                case ctvoice::kStopVoice:
                    *wpStatusWord = 0;
                    break;
                // Other functions, among them terminate and the speaker call, are recorded but
                // change no register.
                default:
                    break;
            }
        });
    }

    void PutDriverFile(const Bytes& file) {
        // The copy is what FileNow is compared with when a test expects that nothing was written.
        loaded = file;
        ProgramFixture::PutDriverFile(file);
    }

    // Starts the program; at its first wait chooses Settings > Hardware
    // (unless the card failed at start-up, which opens the dialog from
    // Init).  The first step acts on the dialog as soon as it opened, each
    // further one when the dialog waits for input again; then the main
    // window is closed.
    int Run(std::vector<Step> steps, bool from_menu = true) {
        if (from_menu) {
            host->then([this] {
                // Clearing drops the calls of the start-up, so calls[0] is the first one of the
                // Hardware command. init_windows is not cleared and still begins with the
                // start-up's entry.
                calls.clear();
                ASSERT_TRUE(platform::choose_menu_item(hWnd, IDM_HARDWARE));
            });
        }
        // The steps are captured by value, as the handler and the actions it queues run later,
        // from inside WINMAIN.
        host->on_dialog("SettingsBox", [this, steps](HWND d) {
            dialog = d;
            if (!steps.empty()) steps[0](d);
            // With three steps, the first has just run, the second and third are queued here, and
            // the close is queued behind them. A test must therefore let its last step end the
            // dialog, or the close request would come while it is still open.
            for (std::size_t i = 1; i < steps.size(); ++i) host->then([d, step = steps[i]] { step(d); });
            host->then([] { ASSERT_TRUE(platform::request_close(hWnd)); });
        });
        // The command line is a writable array, not a literal, because WinMain takes a pointer to
        // non-const characters.
        static char szCmdLine[] = "";
        int result = WINMAIN(instance, 0, szCmdLine, SW_SHOWNORMAL);
        // Actions left over mean that the program ended before it had waited often enough to run
        // them all.
        EXPECT_EQ(host->pending_actions(), 0u) << "the dialog ended before its steps did";
        return result;
    }

    // The driver calls of the Hardware command, without the speaker call
    // of the close that ends each run.
    std::vector<std::uint32_t> Functions() const {
        std::vector<std::uint32_t> functions;
        for (const DriverCall& call : calls) functions.push_back(call.function);
        // At most one call is dropped, and only from the end: version, terminate, initialise,
        // speaker becomes the first three. The member calls keeps the speaker call, so its size is
        // one more.
        if (!functions.empty() && functions.back() == ctvoice::kSpeaker) functions.pop_back();
        return functions;
    }
    Bytes FileNow() const { return corvane_test::read_file(dir.path() / "ct-voice.drv"); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : host->message_boxes()) texts.push_back(box.text);
        return texts;
    }
    void ExpectBox(std::size_t index, const char* text, const char* caption, UINT flags) const {
        // The index is checked before the box is read, since a test may have shown fewer boxes
        // than expected.
        ASSERT_LT(index, host->message_boxes().size());
        const platform::ShownMessageBox& box = host->message_boxes()[index];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.flags, flags);
        EXPECT_EQ(box.owner, hWnd) << text;
    }

    HWND dialog = 0;
    Bytes loaded;
    // The high byte is the major and the low byte the minor number, so this default reads as 1.15.
    std::uint16_t version = 0x010F;
    // The first entry goes to the initialisation at start-up, so a test that wants the dialog's OK
    // to fail has to queue the start-up's answer before it.
    std::deque<std::uint16_t> init_answers;
    std::vector<DriverCall> calls;
    // The low word of this value is not split off: all of EDX is kept and compared with the main
    // window's handle.
    std::vector<DWORD> init_windows;  // DX of each function 3
};

TEST(SettingsBox, TheTemplate) {
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;
    constexpr DWORD kGroup = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
    // A BS_RADIOBUTTON, unlike the automatic kind, does not check itself when clicked, so the
    // dialog procedure has to move the check marks within each group.
    constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON;
    // Only the push buttons have WS_TABSTOP.
    constexpr DWORD kPush = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // The items are listed in template order, which is also the order of the controls in the
    // dialog; this is why 23 follows 20 and precedes 21.
    const DLGITEMTEMPLATE expected[] = {
        {101, "STATIC", "Driver Version", 49, 6, 50, 9, kText},
        {103, "BUTTON", "IRQ Number", 9, 45, 47, 42, kGroup},
        {10, "BUTTON", "2", 14, 54, 16, 13, kRadio},
        {11, "BUTTON", "3", 14, 69, 20, 13, kRadio},
        {12, "BUTTON", "5", 35, 54, 20, 13, kRadio},
        {13, "BUTTON", "7", 35, 69, 20, 13, kRadio},
        {1, "BUTTON", "OK", 38, 27, 32, 12, kPush},
        {2, "BUTTON", "Cancel", 102, 27, 40, 12, kPush},
        {104, "BUTTON", "I/O Address (Hex)", 70, 45, 109, 42, kGroup},
        {20, "BUTTON", "210", 74, 55, 22, 11, kRadio},
        {23, "BUTTON", "240", 74, 70, 28, 11, kRadio},
        {21, "BUTTON", "220", 114, 55, 28, 11, kRadio},
        {24, "BUTTON", "250", 114, 70, 28, 11, kRadio},
        {22, "BUTTON", "230", 152, 55, 23, 10, kRadio},
        {25, "BUTTON", "260", 152, 70, 23, 10, kRadio},
        {5, "STATIC", "0000", 103, 6, 20, 9, kText},
    };
    corvane_test::ExpectDialogTemplate(
        SettingsBoxDialog,
        {0x80C00080u, 10, 35, 181, 95, "SoundBlaster Settings", expected,
         static_cast<UINT>(std::size(expected))});
}

// The last two cases show that an answer without a message of its own, whether 4 or 0xFFFF, falls
// back to the general driver message.
TEST(SettingsBox, WhatTheCardsAnswersSay) {
    const struct {
        WORD result;
        const char* text;
    } cases[] = {
        {ctvoice::kInitCardFails, "Voice card fails!"},
        {ctvoice::kInitIoAddressFails, "I/O read-write fails!"},
        {ctvoice::kInitIrqFails, "IRQ for DMA fails!"},
        {4, "Voice driver fails!"},
        {0xFFFF, "Voice driver fails!"},
    };
    for (const auto& c : cases) EXPECT_STREQ(InitFailureText(c.result), c.text) << "answer " << c.result;
}

struct VersionCase {
    std::uint16_t version;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const VersionCase& c) {
    return os << std::hex << "0x" << c.version << std::dec << " as " << c.text;
}

class DriverVersion : public HardwareSettingsTest, public ::testing::WithParamInterface<VersionCase> {};

// Both halves are shown in decimal without padding: 0x0201 gives "2.1", not "2.01", and 0xFF0A
// gives "255.10".
TEST_P(DriverVersion, ShowsAsMajorDotMinor) {
    const VersionCase& c = GetParam();
    PutDriverFile(DriverFile());
    version = c.version;
    std::string shown, caption, label;
    Run({[&](HWND d) {
        shown = Text(d, IDC_DRIVERVERSION);
        label = Text(d, IDC_VERSIONLABEL);
        caption = platform::window_view(d)->text;
        Click(d, IDCANCEL);
    }});
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(label, "Driver Version");
    EXPECT_EQ(caption, "SoundBlaster Settings");
    // Opening the dialog asks the driver for its version and nothing more, and Cancel makes no
    // driver call at all.
    EXPECT_EQ(Functions(), (std::vector<std::uint32_t>{ctvoice::kDriverVersion}));
}

INSTANTIATE_TEST_SUITE_P(Versions, DriverVersion,
                         ::testing::Values(VersionCase{0x010F, "1.15"}, VersionCase{0x0201, "2.1"},
                                           VersionCase{0x0000, "0.0"}, VersionCase{0xFF0A, "255.10"}));

// The third member is what the opening dialog should have checked. OkWithoutAClick uses the same
// type but does not read it.
struct OpeningCase {
    WORD io_address;
    BYTE irq;
    std::vector<int> checked;
};

std::ostream& operator<<(std::ostream& os, const OpeningCase& c) {
    return os << std::hex << "I/O 0x" << c.io_address << std::dec << ", IRQ " << +c.irq;
}

class Opening : public HardwareSettingsTest, public ::testing::WithParamInterface<OpeningCase> {};

// A setting without a button leaves its group unchecked: I/O 0x240 with IRQ 10 checks only the 240
// button, and 0x200 with IRQ 0 checks nothing.
TEST_P(Opening, ChecksTheButtonsOfTheImagesSettings) {
    const OpeningCase& c = GetParam();
    PutDriverFile(DriverFile(c.io_address, c.irq));
    std::vector<int> checked;
    Run({[&](HWND d) {
        checked = CheckedButtons(d);
        Click(d, IDCANCEL);
    }});
    EXPECT_EQ(checked, c.checked);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Opening,
    ::testing::Values(OpeningCase{0x220, 7, {IDC_IRQ7, IDC_IO220}}, OpeningCase{0x210, 2, {IDC_IRQ2, IDC_IO210}},
                      OpeningCase{0x260, 3, {IDC_IRQ3, IDC_IO260}}, OpeningCase{0x230, 5, {IDC_IRQ5, IDC_IO230}},
                      OpeningCase{0x250, 7, {IDC_IRQ7, IDC_IO250}}, OpeningCase{0x240, 10, {IDC_IO240}},
                      OpeningCase{0x245, 5, {IDC_IRQ5}}, OpeningCase{0x200, 0, {}}));

class OkWithoutAClick : public HardwareSettingsTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OkWithoutAClick, ReinitialisesWithTheImagesValuesAndAsksNothing) {
    const OpeningCase& c = GetParam();
    PutDriverFile(DriverFile(c.io_address, c.irq));
    Run({[](HWND d) { Click(d, IDOK); }});
    // Terminated with the image as loaded, initialised with the two
    // fields set and the card's settings written back unchanged.
    ASSERT_EQ(calls.size(), 4u);
    // The four calls are version, terminate, initialise and, from the close that ends the run, the
    // speaker call.
    EXPECT_EQ(calls[0].function, ctvoice::kDriverVersion);
    EXPECT_EQ(calls[1], (DriverCall{ctvoice::kTerminate, c.io_address, c.irq, 0xA5A5, 0x5A}));
    EXPECT_EQ(calls[2], (DriverCall{ctvoice::kInitialise, c.io_address, c.irq, ctvoice::kInitWordValue,
                                    ctvoice::kInitByteValue}));
    EXPECT_TRUE(host->message_boxes().empty()) << "no question after OK without a click";
    EXPECT_EQ(bCancel, 0);
    // OK still patches the image in memory, but the file keeps 0xA5A5 and 0x5A, because it is
    // written only after a click and a Yes.
    EXPECT_EQ(FileNow(), loaded) << "nothing written";
    // Init's and the dialog's: both name the main window to be told of a
    // card that fails later.
    EXPECT_EQ(init_windows, (std::vector<DWORD>{hWnd, hWnd}));
}

// The second case has no button for either value, so nothing is checked; OK must still pass 0x245
// and 10 on unchanged.
INSTANTIATE_TEST_SUITE_P(Settings, OkWithoutAClick,
                         ::testing::Values(OpeningCase{0x220, 7, {}}, OpeningCase{0x245, 10, {}}));

TEST_F(HardwareSettingsTest, AClickChecksItsButtonAloneInItsGroupAndOkUsesIt) {
    PutDriverFile(DriverFile());
    std::vector<int> after_irq, after_io, after_second_irq;
    // The changed settings bring up "Save settings?", and No lets the test see that the new values
    // reach the driver without reaching the file.
    host->answer_message_boxes({IDNO});
    Run({[](HWND d) { Click(d, IDC_IRQ3); },
         [&](HWND d) {
             // Each step reads the check marks left by the click before it, and only then makes
             // its own click.
             after_irq = CheckedButtons(d);
             Click(d, IDC_IO250);
         },
         [&](HWND d) {
             after_io = CheckedButtons(d);
             Click(d, IDC_IRQ5);
         },
         [&](HWND d) {
             after_second_irq = CheckedButtons(d);
             Click(d, IDOK);
         }});
    EXPECT_EQ(after_irq, (std::vector<int>{IDC_IRQ3, IDC_IO220}));
    EXPECT_EQ(after_io, (std::vector<int>{IDC_IRQ3, IDC_IO250}));
    EXPECT_EQ(after_second_irq, (std::vector<int>{IDC_IRQ5, IDC_IO250}));
    ASSERT_EQ(Functions().size(), 3u);
    // Terminate still sees 0x220 and IRQ 7, although 250 and 5 were already chosen: clicks alone
    // do not touch the image, and OK patches it only between the two calls.
    EXPECT_EQ(calls[1], (DriverCall{ctvoice::kTerminate, 0x220, 7, 0xA5A5, 0x5A})) << "patched after function 9";
    EXPECT_EQ(calls[2], (DriverCall{ctvoice::kInitialise, 0x250, 5, ctvoice::kInitWordValue, ctvoice::kInitByteValue}));
    ASSERT_EQ(host->message_boxes().size(), 1u);
    ExpectBox(0, "Save settings?", "Corvane", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(FileNow(), loaded) << "No writes nothing";
    EXPECT_EQ(bCancel, 0);
}

// A case names a button and the settings initialisation should then see. The group that is not
// clicked keeps the default of DriverFile, 0x220 or 7.
struct ButtonCase {
    int id;
    WORD io_address;
    BYTE irq;
};

std::ostream& operator<<(std::ostream& os, const ButtonCase& c) { return os << "button " << c.id; }

class EveryButton : public HardwareSettingsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(EveryButton, StandsForItsValue) {
    const ButtonCase& c = GetParam();
    PutDriverFile(DriverFile());
    host->answer_message_boxes({IDNO});
    Run({[&](HWND d) { Click(d, c.id); }, [](HWND d) { Click(d, IDOK); }});
    ASSERT_FALSE(calls.empty());
    // If there were too few calls, an empty record is compared instead, so the test fails with a
    // readable message and does not read past the end.
    DriverCall init = calls.size() >= 3 ? calls[2] : DriverCall{};
    EXPECT_EQ(init, (DriverCall{ctvoice::kInitialise, c.io_address, c.irq, ctvoice::kInitWordValue,
                                ctvoice::kInitByteValue}));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EveryButton,
    ::testing::Values(ButtonCase{IDC_IRQ2, 0x220, 2}, ButtonCase{IDC_IRQ3, 0x220, 3}, ButtonCase{IDC_IRQ5, 0x220, 5},
                      ButtonCase{IDC_IRQ7, 0x220, 7}, ButtonCase{IDC_IO210, 0x210, 7},
                      ButtonCase{IDC_IO220, 0x220, 7}, ButtonCase{IDC_IO230, 0x230, 7},
                      ButtonCase{IDC_IO240, 0x240, 7}, ButtonCase{IDC_IO250, 0x250, 7},
                      ButtonCase{IDC_IO260, 0x260, 7}));

// IRQ 7 is already the image's setting, so the click changes no value. The question comes all the
// same, which shows that the program notes the click and does not compare values.
TEST_F(HardwareSettingsTest, AClickOnTheCheckedButtonStillCountsAsAChange) {
    PutDriverFile(DriverFile());
    host->answer_message_boxes({IDNO});
    Run({[](HWND d) { Click(d, IDC_IRQ7); }, [](HWND d) { Click(d, IDOK); }});
    EXPECT_EQ(Texts(), std::vector<std::string>{"Save settings?"});
}

TEST_F(HardwareSettingsTest, YesWritesTheLoadedImageWithTheNewSettings) {
    PutDriverFile(DriverFile());
    host->answer_message_boxes({IDYES});
    Run({[](HWND d) { Click(d, IDC_IO240); }, [](HWND d) { Click(d, IDC_IRQ5); },
         [](HWND d) { Click(d, IDOK); }});
    EXPECT_EQ(Texts(), std::vector<std::string>{"Save settings?"});
    Bytes written = FileNow();
    // The size is asserted before single bytes are read at the field offsets.
    ASSERT_EQ(written.size(), kDriverBytes);
    EXPECT_EQ(written[ctvoice::kIoAddressOffset], 0x40);
    // The word 0x240 is stored low byte first, so 0x40 is followed by 0x02.
    EXPECT_EQ(written[ctvoice::kIoAddressOffset + 1], 0x02);
    EXPECT_EQ(written[ctvoice::kIrqOffset], 5);
    EXPECT_EQ(written, Patched(loaded, 0x240, 5));
    // Nothing else in the directory: no temporary file left behind.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"ct-voice.drv"});
}

// Saved settings go back into the file the driver was loaded from, found
// wherever the search found it; an installed file that cannot be written
// leaves its settings in the user's data directory instead, which the next
// start looks in before the installed one.
TEST_F(HardwareSettingsTest, SavedSettingsGoBackWhereTheDriverCameFrom) {
    struct Case {
        const char* name;
        const char* loaded_from;  // under the test's directory
        bool read_only;
        const char* written_to;
    } cases[] = {
        {"the current directory", "ct-voice.drv", false, "ct-voice.drv"},
        {"the user's data directory", "data/corvane/ct-voice.drv", false, "data/corvane/ct-voice.drv"},
        {"an installed file", "system/corvane/ct-voice.drv", false, "system/corvane/ct-voice.drv"},
        {"an installed read-only file", "system/corvane/ct-voice.drv", true, "data/corvane/ct-voice.drv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory; a driver file left by an earlier one could be
        // found first by the search.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
        const std::filesystem::path from = dir.path() / c.loaded_from;
        std::filesystem::create_directories(from.parent_path());
        const Bytes file = DriverFile();
        corvane_test::write_file(from, file);
        // With only read permission left, the installed file can still be loaded but not written,
        // which sends the save to the data directory.
        if (c.read_only) std::filesystem::permissions(from, std::filesystem::perms::owner_read);
        host->answer_message_boxes({IDYES});
        Run({[](HWND d) { Click(d, IDC_IRQ2); }, [](HWND d) { Click(d, IDOK); }});
        EXPECT_EQ(Texts(), std::vector<std::string>{"Save settings?"}) << "no failure told";
        // Only IRQ 2 was clicked, so the I/O address in the saved file is still the default 0x220.
        EXPECT_EQ(corvane_test::read_file(dir.path() / c.written_to), Patched(file, 0x220, 2));
        if (std::string(c.written_to) != c.loaded_from) {
            EXPECT_EQ(corvane_test::read_file(from), file) << "the read-only file stays";
        }
        // Of the three possible places, those the case does not name must stay empty, so a save
        // cannot leave a second copy that a later search would find.
        for (const char* other : {"ct-voice.drv", "data/corvane/ct-voice.drv", "system/corvane/ct-voice.drv"}) {
            if (std::string(other) != c.loaded_from && std::string(other) != c.written_to) {
                EXPECT_FALSE(std::filesystem::exists(dir.path() / other)) << other << " was made";
            }
        }
        std::filesystem::permissions(from, std::filesystem::perms::owner_all);
        // The fixture is taken down and set up by hand so that the next WINMAIN starts afresh. The
        // SetUp of the last round is matched by the TearDown that the test framework calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(HardwareSettingsTest, AFailedOkKeepsTheDialogOpenAndSaysWhy) {
    PutDriverFile(DriverFile());
    // The first answer is the start-up's.
    init_answers = {ctvoice::kInitOk,        ctvoice::kInitCardFails, ctvoice::kInitIoAddressFails,
                    ctvoice::kInitIrqFails, 9,                       ctvoice::kInitOk};
    // Four answers dismiss the failure messages and the fifth says No to the question about
    // saving.
    host->answer_message_boxes({IDOK, IDOK, IDOK, IDOK, IDNO});
    // The first three OKs use up the three named failures. After the click on 230 the fourth OK
    // gets the answer 9 and the fifth succeeds; only that one leads to the question.
    Run({[](HWND d) { Click(d, IDOK); }, [](HWND d) { Click(d, IDOK); }, [](HWND d) { Click(d, IDOK); },
         [](HWND d) { Click(d, IDC_IO230); }, [](HWND d) { Click(d, IDOK); }, [](HWND d) { Click(d, IDOK); }});
    ASSERT_EQ(host->message_boxes().size(), 5u);
    ExpectBox(0, "Voice card fails!", "CT-VOICE", MB_OK | MB_ICONEXCLAMATION);
    ExpectBox(1, "I/O read-write fails!", "CT-VOICE", MB_OK | MB_ICONEXCLAMATION);
    ExpectBox(2, "IRQ for DMA fails!", "CT-VOICE", MB_OK | MB_ICONEXCLAMATION);
    ExpectBox(3, "Voice driver fails!", "CT-VOICE", MB_OK | MB_ICONEXCLAMATION);
    ExpectBox(4, "Save settings?", "Corvane", MB_YESNO | MB_ICONQUESTION);
    // Every OK terminates and initialises again.
    EXPECT_EQ(Functions(),
              (std::vector<std::uint32_t>{ctvoice::kDriverVersion, ctvoice::kTerminate, ctvoice::kInitialise,
                                          ctvoice::kTerminate, ctvoice::kInitialise, ctvoice::kTerminate,
                                          ctvoice::kInitialise, ctvoice::kTerminate, ctvoice::kInitialise,
                                          ctvoice::kTerminate, ctvoice::kInitialise}));
    EXPECT_EQ(calls.back().function, ctvoice::kSpeaker);
    // The last call belongs to the close, so the one before it is the successful initialisation,
    // which must carry the address chosen between the failures.
    EXPECT_EQ(calls[calls.size() - 2].io_address, 0x230);
    EXPECT_EQ(bCancel, 0);
}

class CancelAfterAFailedOk : public HardwareSettingsTest, public ::testing::WithParamInterface<bool> {};

// The failed OK has already patched the image in memory, and Cancel does not undo that; it only
// ends the dialog without asking or writing, and leaves bCancel at 1. Escape must do the same as
// the button.
TEST_P(CancelAfterAFailedOk, KeepsThePatchAndWritesNothing) {
    const bool escape = GetParam();
    PutDriverFile(DriverFile());
    init_answers = {ctvoice::kInitOk, ctvoice::kInitIrqFails};  // at start-up, then at OK
    Run({[](HWND d) { Click(d, IDC_IRQ3); }, [](HWND d) { Click(d, IDOK); },
         [&](HWND d) {
             if (escape)
                 ASSERT_TRUE(platform::press_key(d, platform::DialogKey::Escape));
             else
                 Click(d, IDCANCEL);
         }});
    EXPECT_EQ(Texts(), std::vector<std::string>{"IRQ for DMA fails!"}) << "no question";
    EXPECT_EQ(bCancel, 1);
    EXPECT_EQ(FileNow(), loaded);
    // The close that ended the run found the patched image: the calls
    // of the close saw IRQ 3.
    EXPECT_EQ(calls.back().irq, 3);
    EXPECT_EQ(calls.back().init_word, ctvoice::kInitWordValue);
}

INSTANTIATE_TEST_SUITE_P(Keys, CancelAfterAFailedOk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Escape" : "CancelButton"; });

// A read-only file cannot be replaced, and here the user's data directory
// cannot be made either (a file is in its way); a disk that fills up during
// the write (the file size limit, which stops root too) leaves the old file.
class AFailedSave : public HardwareSettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AFailedSave, SaysSoAndKeepsTheEarlierFile) {
    const bool read_only = GetParam();
    PutDriverFile(DriverFile());
    if (read_only) {
        std::filesystem::permissions(dir.path() / "ct-voice.drv", std::filesystem::perms::owner_read);
        // A plain file called data stands where the directory data/corvane would have to be made,
        // so the second place for saving fails as well.
        corvane_test::write_file(dir.path() / "data", Bytes{});
    }
    host->answer_message_boxes({IDYES});
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    // A write beyond the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the program can report.
    sighandler_t old_handler = ::signal(SIGXFSZ, SIG_IGN);
    Run({[](HWND d) { Click(d, IDC_IO260); },
         [&](HWND d) {
             if (!read_only) {
                 rlimit limit = old_limit;
                 // The limit of 128 bytes is set only in the last step, after the driver has been
                 // loaded and the dialog opened. Only the soft limit is lowered, so it can be
                 // raised again after the run.
                 limit.rlim_cur = kDriverBytes / 2;
                 ::setrlimit(RLIMIT_FSIZE, &limit);
             }
             Click(d, IDOK);
         }});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_EQ(host->message_boxes().size(), 2u);
    ExpectBox(0, "Save settings?", "Corvane", MB_YESNO | MB_ICONQUESTION);
    ExpectBox(1, "Error saving voice driver!", "Corvane Error", MB_OK | MB_ICONSTOP);
    EXPECT_EQ(FileNow(), loaded);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The read-only case has two entries from the start, the driver file and the file called data;
    // the other has the driver file alone.
    EXPECT_EQ(entries, read_only ? 2u : 1u) << "no temporary file left behind";
    // Saving comes after the initialisation, so a failed save does not turn a successful OK into a
    // cancel.
    EXPECT_EQ(bCancel, 0) << "the card was initialised all the same";
    std::filesystem::permissions(dir.path() / "ct-voice.drv", std::filesystem::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Causes, AFailedSave, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ReadOnlyFile" : "FullDisk"; });

TEST_F(HardwareSettingsTest, APlayingVoiceIsStoppedBeforeTheDriverIsTerminated) {
    PutDriverFile(DriverFile());
    // This is queued before Run adds its menu choice, so it runs at the program's first wait, when
    // the driver is loaded and wpStatusWord can be written, and before the command starts.
    host->then([] { *wpStatusWord = 1; });  // the card plays
    Run({[](HWND d) { Click(d, IDOK); }});
    // The stop comes even before the version is asked for, so the voice is silent before the
    // dialog does anything with the driver.
    EXPECT_EQ(Functions(), (std::vector<std::uint32_t>{ctvoice::kStopVoice, ctvoice::kDriverVersion,
                                                       ctvoice::kTerminate, ctvoice::kInitialise}));
}

class ACardFailingAtStartUp : public HardwareSettingsTest, public ::testing::WithParamInterface<bool> {};

// The start-up's initialisation fails and the dialog opens without a menu choice. OK then
// initialises the card with the second answer and clears bCancel; Cancel leaves that answer unused
// and bCancel at 1.
TEST_P(ACardFailingAtStartUp, OpensTheDialogFromInit) {
    const struct {
        bool ok;
        int cancel;
    } c = {GetParam(), GetParam() ? 0 : 1};
    PutDriverFile(DriverFile());
    init_answers = {ctvoice::kInitIoAddressFails, ctvoice::kInitOk};
    // It starts as true so that the check below fails if the step never ran.
    bool window_visible = true;
    // The first answer dismisses the start-up error, the second declines to save; with Cancel the
    // second is not needed.
    host->answer_message_boxes({IDOK, IDNO});
    Run({[&](HWND d) {
             window_visible = IsWindowVisible(hWnd);
             Click(d, IDC_IO240);
         },
         [&](HWND d) { Click(d, c.ok ? IDOK : IDCANCEL); }},
        /*from_menu=*/false);
    EXPECT_FALSE(window_visible) << "the dialog comes during WM_CREATE";
    std::vector<std::string> texts = {"Error initializing voice card!"};
    if (c.ok) texts.push_back("Save settings?");
    EXPECT_EQ(Texts(), texts);
    EXPECT_EQ(bCancel, c.cancel);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ACardFailingAtStartUp, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InitialisedThere" : "Cancelled"; });

TEST_F(HardwareSettingsTest, ADriverThatCannotBeEnteredShowsNoVersionAndNeverInitialises) {
    Bytes file = DriverFile();
    // These bytes replace the start of the entry that hands calls to the test's routine, so the
    // driver loads like any other file but cannot be called.
    const unsigned char x86[] = {0x55, 0x8B, 0xEC, 0x90, 0xCB};  // code, not the escape
    std::copy(std::begin(x86), std::end(x86), file.begin());
    PutDriverFile(file);
    std::string shown;
    // One answer is for the error at start-up, the other for the failed OK in the dialog.
    host->answer_message_boxes({IDOK, IDOK});
    Run({[&](HWND d) {
             shown = Text(d, IDC_DRIVERVERSION);
             Click(d, IDOK);
         },
         [](HWND d) { Click(d, IDCANCEL); }},
        /*from_menu=*/false);
    EXPECT_EQ(shown, "0000") << "the template's text stays";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Error initializing voice card!", "Voice driver fails!"}));
    EXPECT_EQ(bCancel, 1);
    // The list was never cleared, as no menu choice was made, so this covers the start-up as well
    // as the dialog.
    EXPECT_TRUE(calls.empty());
}

TEST_F(HardwareSettingsTest, WithoutADriverInMemoryThereIsNothingToSet) {
    PutDriverFile(DriverFile());
    // No DOS memory can be allocated now, so the driver file is there but cannot be loaded.
    dos::set_allocation_limit(0);
    // The actions are queued here and not through Run, whose close request is only queued once the
    // dialog opens; without a dialog the program would never be asked to end.
    host->then([] { ASSERT_TRUE(platform::choose_menu_item(hWnd, IDM_HARDWARE)); });
    host->then([] { ASSERT_TRUE(platform::request_close(hWnd)); });
    static char szCmdLine[] = "";
    EXPECT_EQ(WINMAIN(instance, 0, szCmdLine, SW_SHOWNORMAL), 0);
    EXPECT_TRUE(host->dialogs().empty());
    // The first box comes from the start-up, the second from the Hardware command, which reports
    // the missing driver and opens no dialog.
    ASSERT_EQ(host->message_boxes().size(), 2u);
    EXPECT_EQ(host->message_boxes()[0].text, "No DOS memory available!");
    ExpectBox(1, "No voice driver in memory!", "Corvane Error", MB_OK | MB_ICONSTOP);
    EXPECT_EQ(bCancel, 1);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
