// The data settings dialog through Settings > Data File in the program's
// main window on the headless host: the typed rate and its clamping, the
// chosen packing format, what Ok writes into a voice block (and what the
// main window then shows), what Cancel, Escape and Enter do, and when the
// voice counts as changed.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "dialogs/data_settings_dialog.h"
#include "platform/controls/combo_box.h"
#include "platform/dialog_input.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/screen_text.h"
#include "platform/window_view.h"
#include "resources/dialog_templates.h"
#include "state/shared.h"
#include "voice/voice_image.h"
#include "dialog_template_check.h"
#include "program_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr BYTE kVoiceBlock = 1;
constexpr BYTE kStereoBlock = 8;

// A ".VOC" image: the header, one block of the given type with its two
// attribute bytes, the samples and the terminator.
Bytes VocImage(BYTE type, BYTE tc, BYTE format, const Bytes& samples) {
    Bytes file(26);
    std::memcpy(file.data(), "Creative Voice File\x1A", 20);
    file[20] = 26, file[22] = 0x0A, file[23] = 0x01, file[24] = 0x29, file[25] = 0x11;
    const LONG length = static_cast<LONG>(samples.size()) + 2;
    Bytes block = {type, static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8), 0, tc,
                   format};
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), samples.begin(), samples.end());
    file.push_back(0);
    return file;
}

std::string Text(HWND dialog, int id) {
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class DataSettings : public corvane_test::ProgramWithoutDriverFixture {
  protected:
    // An image in DOS memory as Open leaves it, shown in the main window.
    void Load(const Bytes& image) {
        ASSERT_TRUE(corvane_test::LoadVoiceImage(image));
        std::strcpy(szFileName, "TAKE1.VOC");
        InvalidateRect(hWnd, nullptr, TRUE);
        UpdateWindow(hWnd);
    }
    void LoadVoice(BYTE tc = 131, BYTE format = 0) { Load(VocImage(kVoiceBlock, tc, format, Bytes(100, 128))); }
    Bytes Image() const {
        FarPtr<BYTE> bytes = MAKELP<BYTE>(wDataSelector, 0);
        Bytes image(static_cast<std::size_t>(lFileLength));
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = bytes[i];
        return image;
    }

    // Settings > Data File with the user's steps: `script` runs once the
    // dialog is up, and each `then` step when the program waits again.
    void RunCommand(std::function<void(HWND)> script) {
        host->on_dialog("DATASETTINGS", [this, script](HWND d) {
            dialog = d;
            script(d);
        });
        SendMessage(hWnd, WM_COMMAND, IDM_DATAFILE, 0);
        EXPECT_FALSE(IsWindow(dialog)) << "the dialog ended";
        EXPECT_EQ(host->pending_actions(), 0u) << "steps left when the dialog ended";
    }
    void ClickOk() { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDOK))); }
    void ClickCancel() { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDC_DATACANCEL))); }

    std::string RateText() const { return platform::window_view(hwndstatic)->text; }

  public:
    void Type(const std::string& text) { ASSERT_TRUE(platform::type_text(GetDlgItem(dialog, IDC_DATARATE), text)); }
    void Choose(int index) { ASSERT_TRUE(platform::choose_combo_item(GetDlgItem(dialog, IDC_DATAFORMAT), index)); }

  protected:
    HWND dialog = 0;
};

// The template as the resource must hold it, each style written out in full
// so that a wrong style constant shows too.  Cancel is 4 because 2, which
// Escape sends, is the rate box's.
TEST(DataSettingsBox, TheTemplate) {
    constexpr DWORD kRightText = 0x50000002;  // child, visible, SS_RIGHT
    constexpr DWORD kPush = 0x50010000;       // child, visible, tab stop, BS_PUSHBUTTON, not the default
    constexpr DWORD kRateBox = 0x50810000;    // child, visible, border, tab stop, ES_LEFT
    constexpr DWORD kList = 0x50000203;       // child, visible, CBS_HASSTRINGS, CBS_DROPDOWNLIST, not sorted
    const DLGITEMTEMPLATE expected[] = {
        {101, "STATIC", "Sampling Rate", 18, 33, 66, 12, kRightText},
        {102, "STATIC", "Packing Format", 0, 51, 51, 12, kRightText},
        {1, "BUTTON", "Ok", 23, 8, 33, 13, kPush},
        {2, "EDIT", "EDIT", 90, 31, 36, 12, kRateBox},
        {4, "BUTTON", "Cancel", 89, 8, 40, 13, kPush},
        {3, "COMBOBOX", "COMBOBOX", 52, 49, 104, 48, kList},
    };
    // WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL
    corvane_test::ExpectDialogTemplate(
        DataSettingsDialog,
        {0x00C00082u, 65, 34, 156, 97, "Record", expected, static_cast<UINT>(std::size(expected))});
}

TEST_F(DataSettings, OpensFromTheMenuWithTheRateAndTheFormatAndEveryName) {
    lSamplingRate = 12345;
    bPackingFormat = 7;
    RunCommand([this](HWND d) {
        EXPECT_EQ(platform::window_view(d)->text, "Record");
        EXPECT_EQ(Text(d, IDC_DATARATE), "12345");
        std::optional<platform::ComboBoxView> list = platform::combo_box_view(GetDlgItem(d, IDC_DATAFORMAT));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->items, (std::vector<std::string>{
                                   "8 bits unpacked", "4 bits packed", "2.5 bits packed", "2 bits packed",
                                   "1 channel multi-DAC", "2 channel multi-DAC", "3 channel multi-DAC",
                                   "4 channel multi-DAC", "5 channel multi-DAC", "6 channel multi-DAC",
                                   "7 channel multi-DAC"}));
        EXPECT_EQ(list->selection, 7);
        // A screen reader names the fields by the labels beside them.
        EXPECT_EQ(platform::accessible_name(GetDlgItem(d, IDC_DATARATE)), "Sampling Rate");
        EXPECT_EQ(platform::accessible_name(GetDlgItem(d, IDC_DATAFORMAT)), "Packing Format");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
        EXPECT_EQ(GetParent(d), hWnd) << "owned by the main window";
        EXPECT_FALSE(IsWindowEnabled(hWnd)) << "modal: the main window takes no input meanwhile";
        ClickCancel();
    });
    EXPECT_EQ(host->dialogs(), (std::vector<std::string>{"DATASETTINGS"}));
    EXPECT_TRUE(IsWindowEnabled(hWnd));
    EXPECT_EQ(bDataSaved, 1) << "filling the controls is no edit";
}

// The typed text, as the box keeps it, through Ok: with a voice loaded the
// rate becomes what the time constant gives, and the main window shows it;
// without one the clamped rate stays for the next recording.
TEST_F(DataSettings, OkTakesTheTypedRateClampedAndTheChosenFormat) {
    struct Case {
        const char* typed;
        const char* kept;  // what the box holds: at most 5 characters
        LONG clamped;      // lSamplingRate without a voice
        BYTE tc;           // the time constant written
        LONG quantised;    // lSamplingRate with a voice, and the rate text
    } cases[] = {
        {"11025", "11025", 11025, 166, 11111}, {"3905", "3905", 3906, 0, 3906},
        {"3906", "3906", 3906, 0, 3906},       {"22222", "22222", 22222, 211, 22222},
        {"22223", "22223", 22222, 211, 22222}, {"99999", "99999", 22222, 211, 22222},
        {"-5", "-5", 3906, 0, 3906},           {"abc", "abc", 3906, 0, 3906},
        {" +9000", " +900", 3906, 0, 3906},    {"+9000", "+9000", 9000, 145, 9009},
        {"8k", "8k", 3906, 0, 3906},           {"123456", "12345", 12345, 175, 12345},
    };
    int format = 0;
    for (const Case& c : cases) {
        for (bool voice : {false, true}) {
            SCOPED_TRACE(std::string("typed \"") + c.typed + (voice ? "\" with a voice" : "\" without a voice"));
            TearDown();
            SetUp();
            if (voice) LoadVoice();
            format = (format + 1) % PACKINGFORMATS;
            RunCommand([&](HWND) {
                Type(c.typed);
                Choose(format);
                host->then([&] {
                    EXPECT_EQ(Text(dialog, IDC_DATARATE), c.kept);
                    ClickOk();
                });
            });
            EXPECT_EQ(bPackingFormat, format);
            EXPECT_EQ(bDataSaved, 0);
            if (voice) {
                EXPECT_EQ(spDataBlockHeader->sr, c.tc);
                EXPECT_EQ(spDataBlockHeader->DataAttr1, format);
                EXPECT_EQ(lSamplingRate, c.quantised);
                EXPECT_EQ(RateText(), std::to_string(c.quantised)) << "the main window shows the new rate";
                EXPECT_EQ(GetScrollPos(hwndscroll, SB_CTL), c.tc);
            } else {
                EXPECT_EQ(lSamplingRate, c.clamped);
                ASSERT_EQ(RecordData(), 1);
                EXPECT_EQ(spDataBlockHeader->sr, c.tc) << "the next recording takes the rate";
                EXPECT_EQ(spDataBlockHeader->DataAttr1, format) << "and the format";
            }
        }
    }
}

TEST_F(DataSettings, AnEmptyRateDisablesOkAndEnterDoesNothingUntilTextComesBack) {
    LoadVoice();
    const Bytes before = Image();
    RunCommand([this, &before](HWND d) {
        Type("");
        // Enter in the box and Enter on the disabled Ok itself.
        ASSERT_TRUE(platform::take_focus(GetDlgItem(d, IDC_DATARATE)));
        ASSERT_TRUE(platform::press_key(GetDlgItem(d, IDC_DATARATE), platform::DialogKey::Enter));
        host->then([this] {
            ASSERT_TRUE(IsWindow(dialog)) << "Enter closed the dialog";
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
            EXPECT_FALSE(platform::click_button(GetDlgItem(dialog, IDOK))) << "a disabled Ok takes no click";
            SetFocus(GetDlgItem(dialog, IDOK));
            platform::press_key(dialog, platform::DialogKey::Enter);
        });
        host->then([this, &before] {
            ASSERT_TRUE(IsWindow(dialog)) << "Enter closed the dialog";
            EXPECT_EQ(Image(), before) << "an empty text never became 3906 Hz";
            Type("8");
        });
        host->then([this] {
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK))) << "one character enables Ok again";
            ClickCancel();
        });
    });
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(bDataSaved, 0) << "the user edited the rate";
}

TEST_F(DataSettings, EnterActsAsOkAndEscapeDoesNothing) {
    LoadVoice();
    RunCommand([this](HWND d) {
        Type("11025");
        ASSERT_TRUE(platform::press_key(GetDlgItem(d, IDC_DATARATE), platform::DialogKey::Escape));
        host->then([this] {
            ASSERT_TRUE(IsWindow(dialog)) << "Escape closed the dialog";
            EXPECT_EQ(Text(dialog, IDC_DATARATE), "11025");
            EXPECT_EQ(spDataBlockHeader->sr, 131) << "Escape applied nothing";
            ASSERT_TRUE(platform::take_focus(GetDlgItem(dialog, IDC_DATARATE)));
            ASSERT_TRUE(platform::press_key(GetDlgItem(dialog, IDC_DATARATE), platform::DialogKey::Enter));
        });
    });
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    EXPECT_EQ(lSamplingRate, 11111);
    EXPECT_EQ(RateText(), "11111");
}

// Cancel applies nothing; the voice counts as changed when the user edited
// something, even to put it back.
TEST_F(DataSettings, CancelAppliesNothingButAnEditMarksTheVoiceChanged) {
    struct Case {
        const char* what;
        std::function<void(DataSettings&)> edit;
        int saved_after;
    } cases[] = {
        {"nothing edited", [](DataSettings&) {}, 1},
        {"a typed rate", [](DataSettings& t) { t.Type("11025"); }, 0},
        {"a digit deleted and typed again",
         [](DataSettings& t) {
             t.Type("800");
             t.Type("8000");
         },
         0},
        {"another format", [](DataSettings& t) { t.Choose(4); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        LoadVoice();
        const Bytes before = Image();
        RunCommand([&](HWND) {
            c.edit(*this);
            host->then([this] { ClickCancel(); });
        });
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(lSamplingRate, 8000);
        EXPECT_EQ(bPackingFormat, 0);
        EXPECT_EQ(RateText(), "8000");
        EXPECT_EQ(bDataSaved, c.saved_after);
    }
}

TEST_F(DataSettings, OkWithNothingChangedRewritesAVoiceBlockAndMarksItChanged) {
    LoadVoice(166, 2);
    RunCommand([this](HWND) { ClickOk(); });
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    EXPECT_EQ(spDataBlockHeader->DataAttr1, 2);
    EXPECT_EQ(lSamplingRate, 11111);
    EXPECT_EQ(bDataSaved, 0) << "Ok wrote into the image";

    // Without a voice Ok writes nothing, so nothing changed.
    TearDown();
    SetUp();
    RunCommand([this](HWND) { ClickOk(); });
    EXPECT_EQ(lSamplingRate, 8000);
    EXPECT_EQ(bDataSaved, 1);
}

TEST_F(DataSettings, AFirstBlockOfOtherDataIsLeftAlone) {
    struct Case {
        const char* what;
        bool edit;
        int saved_after;
    } cases[] = {{"Ok unchanged", false, 1}, {"Ok after an edit", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        lSamplingRate = 12000;
        bPackingFormat = 1;
        Load(VocImage(kStereoBlock, 131, 0, Bytes(10, 128)));
        const Bytes before = Image();
        RunCommand([&](HWND) {
            if (c.edit) {
                Type("11025");
                Choose(3);
            }
            host->then([this] { ClickOk(); });
        });
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(lSamplingRate, c.edit ? 11025 : 12000);
        EXPECT_EQ(bPackingFormat, c.edit ? 3 : 1);
        EXPECT_EQ(bDataSaved, c.saved_after);
    }
}

TEST_F(DataSettings, AFormatOutsideTheListOpensWithNoSelectionAndOkStores255) {
    LoadVoice(131, 12);
    ASSERT_EQ(bPackingFormat, 12);
    RunCommand([this](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, IDC_DATAFORMAT, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(platform::combo_box_view(GetDlgItem(d, IDC_DATAFORMAT))->selection, -1);
        ClickOk();
    });
    EXPECT_EQ(bPackingFormat, 255);
    EXPECT_EQ(spDataBlockHeader->DataAttr1, 255);
}

TEST_F(DataSettings, APreparedRecordingTakesTheSettingsInItsBlock) {
    ASSERT_EQ(RecordData(), 1);
    bRecord = 1;
    RunCommand([this](HWND) {
        Type("11025");
        Choose(1);
        host->then([this] { ClickOk(); });
    });
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    EXPECT_EQ(spDataBlockHeader->DataAttr1, 1);
    EXPECT_EQ(bPackingFormat, 1);
    EXPECT_EQ(bDataSaved, 0);
}

// An armed recording takes the rate as its time constant gives it, as an
// image does: the rate the card records at and the block plays at are one.
// The dialog opened again shows that rate.
TEST_F(DataSettings, APreparedRecordingTakesTheRateItsTimeConstantGives) {
    struct Case {
        const char* typed;
        BYTE tc;
        LONG rate;
    } cases[] = {
        {"11025", 166, 11111}, {"8000", 131, 8000},   {"9999", 156, 10000},
        {"3905", 0, 3906},     {"22222", 211, 22222}, {"12000", 173, 12048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        lSamplingRate = 8000;
        ASSERT_EQ(RecordData(), 1);
        bRecord = 1;
        RunCommand([this, &c](HWND) {
            Type(c.typed);
            host->then([this] { ClickOk(); });
        });
        EXPECT_EQ(spDataBlockHeader->sr, c.tc);
        EXPECT_EQ(lSamplingRate, c.rate);
        EXPECT_EQ(RateText(), std::to_string(c.rate));
        std::string shown;
        RunCommand([this, &shown](HWND d) {
            shown = Text(d, IDC_DATARATE);
            ClickCancel();
        });
        EXPECT_EQ(shown, std::to_string(c.rate)) << "the dialog opened again";
        bRecord = 0;
        UnlockSegment(hDosMemoryData);
        GlobalDosFree(wDataSelector);
    }
}

}  // namespace
