// The hardware settings dialog with the card itself, its jumpers set away
// from the built driver file's settings: the program starts with a card
// that fails, the user chooses the card's address and IRQ, the driver file
// is saved, and the next start initialises without a question and plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/main_window.h"
#include "card/capturing_audio.h"
#include "card/install.h"
#include "card_machine.h"
#include "driver/ct_voice.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "program_fixture.h"
#include "resources/dialog_templates.h"
#include "state/shared.h"
#include "test_support.h"
#include "voc_blocks.h"
#include "voice/voice_image.h"

namespace {

// Where the card sits: not where the built driver file expects it.
constexpr card::Jumpers kCardJumpers{0x240, 5, 1, 3};

class HardwareWithTheCard : public corvane_test::ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        PutDriverFile(card_test::BuiltDriverFile());
    }
    void TearDown() override {
        card::uninstall_card();
        ProgramFixture::TearDown();
    }

    // One start of the program with a fresh card and host: `prepare`
    // scripts the host (dialogs, answers) before the program runs; each
    // step runs at one wait for input, then the window is closed.
    void Start(const std::function<void(platform::HeadlessHost&)>& prepare,
               std::vector<std::function<void()>> steps) {
        StartAfresh();
        auto out = std::make_unique<card::CapturingOutput>(card::OutputFormat{8000, 1});
        output = out.get();
        card::install_card(std::move(out), std::make_unique<card::CapturingInput>(), kCardJumpers);
        prepare(*host);
        for (auto& step : steps) host->then(step);
        host->then([] { ASSERT_TRUE(platform::request_close(hWnd)); });
        static char szCmdLine[] = "";
        EXPECT_EQ(WINMAIN(instance, 0, szCmdLine, SW_SHOWNORMAL), 0);
        EXPECT_EQ(host->pending_actions(), 0u);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : host->message_boxes()) texts.push_back(box.text);
        return texts;
    }

    card::CapturingOutput* output = nullptr;
};

TEST_F(HardwareWithTheCard, TheChosenSettingsInitialiseTheCardAndTheSavedFileStartsIt) {
    HWND dialog = 0;
    int status_after_ok = -1;
    // The dialog opens from Init, inside the main window's creation; the
    // steps after its first are its waits for input.
    Start(
        [&](platform::HeadlessHost& h) {
            h.on_dialog("SettingsBox", [&](HWND d) {
                dialog = d;
                ASSERT_TRUE(platform::click_button(GetDlgItem(d, IDC_IO240)));
            });
            // The start-up's message, the card's, and Yes to saving.
            h.answer_message_boxes({IDOK, IDOK, IDYES});
        },
        {
            [&] { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDOK))); },  // IRQ still 7
            [&] { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDC_IRQ5))); },
            [&] { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDOK))); },
            [&] { status_after_ok = DriverStatus(); },  // back in the main loop
        });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Error initializing voice card!", "IRQ for DMA fails!",
                                                 "Save settings?"}));
    EXPECT_EQ(bCancel, 0);
    EXPECT_EQ(status_after_ok, 0);
    std::vector<unsigned char> saved = corvane_test::read_file(dir.path() / "ct-voice.drv");
    std::vector<unsigned char> expected = card_test::BuiltDriverFile();
    expected[ctvoice::kIoAddressOffset] = 0x40;
    expected[ctvoice::kIoAddressOffset + 1] = 0x02;
    expected[ctvoice::kIrqOffset] = 5;
    EXPECT_EQ(saved, expected);

    // The next start finds the saved file, initialises without a word, and
    // plays.
    std::vector<float> played;
    Start([](platform::HeadlessHost&) {}, {[&] {
        ASSERT_TRUE(corvane_test::LoadVoiceImage(
            voc::File(voc::Voice(131, 0, voc::Ramp(800, 3)) + voc::Terminator())));
        ASSERT_TRUE(platform::click_button(hwndbutton[0]));
    },
           [&] {
               EXPECT_NE(DriverStatus(), 0) << "Play reached the card";
               output->run_frames(1000);
               played = output->played();
               EXPECT_EQ(DriverStatus(), 0) << "the voice ended";
           }});
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(host->dialogs().empty());
    ASSERT_GE(played.size(), 800u);
    float loudest = 0;
    for (float sample : played) loudest = std::max(loudest, std::fabs(sample));
    EXPECT_GT(loudest, 0.1f) << "the card sounded";
}

// Init's own answer: 1 once the dialog initialised the card, 0 when it was
// cancelled; the Hardware command comes through the program's command
// table.
LRESULT CommandsOnly(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) return DoCommand(hwnd, wParam, GetMenu(hwnd));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(HardwareWithTheCard, InitAnswersWhatTheDialogAchieved) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "initialised in the dialog" : "cancelled");
        StartAfresh();
        card::install_card(std::make_unique<card::CapturingOutput>(), std::make_unique<card::CapturingInput>(),
                           kCardJumpers);
        hInst = instance;
        WNDCLASS wc;
        wc.lpfnWndProc = CommandsOnly;
        wc.lpszClassName = "CommandsOnly";
        ASSERT_TRUE(RegisterClass(&wc));
        hWnd = CreateWindow("CommandsOnly", "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, hInst, nullptr);
        ASSERT_NE(hWnd, 0);
        host->on_dialog("SettingsBox", [ok](HWND d) {
            ASSERT_TRUE(platform::click_button(GetDlgItem(d, IDC_IO240)));
            ASSERT_TRUE(platform::click_button(GetDlgItem(d, IDC_IRQ5)));
            ASSERT_TRUE(platform::click_button(GetDlgItem(d, ok ? IDOK : IDCANCEL)));
        });
        host->answer_message_boxes({IDOK, IDNO});
        EXPECT_EQ(Init(), ok ? 1 : 0);
        EXPECT_EQ(bCancel, ok ? 0 : 1);
        RMODE_CALL regs = {};
        regs.ebx = ctvoice::kInitialise;
        regs = CT_VOICEDriver(regs);
        // The image as the dialog left it: patched by the OK, untouched by a
        // cancel before any OK.
        EXPECT_EQ(LOWORD(regs.eax), ok ? ctvoice::kInitOk : ctvoice::kInitIoAddressFails);
        UnlockSegment(hDosMemoryDriver);
        card::uninstall_card();
    }
}

}  // namespace
