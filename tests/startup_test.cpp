// Start-up and the main window, the whole program on the headless host:
// WINMAIN's class, instance check, maximised window, real-mode refusal and
// loop; WM_CREATE's children and driver; the layout at every paint; the
// command table; the release of the driver at WM_DESTROY.  A voice driver
// file of the test's own answers the driver calls through a real-mode
// escape, so no card is needed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "app/main_window.h"
#include "driver/ct_voice.h"
#include "message_log.h"
#include "platform/controls/scroll_bar.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/realmode.h"
#include "platform/spy.h"
#include "platform/window_view.h"
#include "program_fixture.h"
#include "state/shared.h"

namespace {

using corvane_test::Msg;

class Startup : public corvane_test::ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        AnswerDriverCalls([this](platform::RealModeRegisters& regs) {
            driver_calls.push_back(regs.ebx);
            if (regs.ebx == ctvoice::kInitialise) regs.eax = (regs.eax & 0xFFFF0000u) | init_answer;
        });
    }

    int Run(HINSTANCE previous = 0, int show = SW_SHOWNORMAL) {
        static char szCmdLine[] = "";
        return WINMAIN(instance, previous, szCmdLine, show);
    }

    // Closes the main window as the user would, from the title bar.
    void ThenClose() {
        host->then([] { ASSERT_TRUE(platform::request_close(hWnd)); });
    }

    std::vector<std::uint32_t> driver_calls;
    std::uint16_t init_answer = 0;
};

TEST_F(Startup, TheMainWindowOpensMaximisedWithItsChildrenAndMenu) {
    PutDriverFile();
    std::optional<platform::WindowView> main;
    std::vector<platform::WindowView> children;
    std::vector<platform::MenuItemView> bar;
    host->then([&] {
        main = platform::window_view(hWnd);
        bar = platform::menu_items(main->menu);
        for (HWND child : platform::child_windows(hWnd))
            children.push_back(*platform::window_view(child));
    });
    ThenClose();
    EXPECT_EQ(Run(), 0);

    ASSERT_TRUE(main);
    EXPECT_EQ(main->class_name, "Vanto");
    EXPECT_EQ(main->text, "Corvane");
    EXPECT_EQ(main->style & ~WS_VISIBLE, 0x01CF0000u);
    EXPECT_TRUE(main->visible);
    EXPECT_TRUE(main->maximized);
    EXPECT_EQ(main->client_width, 640);
    EXPECT_EQ(main->client_height, 480);
    EXPECT_EQ(main->instance, instance);
    EXPECT_EQ(hInst, instance);
    EXPECT_NE(main->icon, 0);
    EXPECT_EQ(platform::icon_picture(main->icon), VantoIcon.xpm);
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_EQ(bar[0].text, "&File");
    EXPECT_EQ(bar[3].text, "&About...");

    struct Expected {
        const char* class_name;
        const char* text;
        WORD id;
        DWORD style;
        RECT place;
    } expected[] = {
        {"BUTTON", "Play", 1, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {128, 71, 192, 119}},
        {"BUTTON", "Stop", 2, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {256, 71, 320, 119}},
        {"BUTTON", "Record", 3, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {383, 71, 447, 119}},
        {"BUTTON", "Pause", 4, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {256, 143, 320, 191}},
        // Before a voice image is loaded these two take up no room.
        {"SCROLLBAR", "", 5, WS_CHILD | WS_VISIBLE | SBS_HORZ, {0, 0, 0, 0}},
        {"STATIC", "", 6, WS_CHILD | WS_VISIBLE | SS_RIGHT, {0, 0, 0, 0}},
        {"BUTTON", "Start", 7, WS_CHILD | BS_PUSHBUTTON, {256, 0, 320, 48}},
    };
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "child " << i << ", " << expected[i].text);
        const platform::WindowView& child = children[i];
        EXPECT_EQ(child.class_name, expected[i].class_name);
        EXPECT_EQ(child.text, expected[i].text);
        EXPECT_EQ(child.id, expected[i].id);
        EXPECT_EQ(child.style, expected[i].style);
        EXPECT_EQ(child.instance, instance);
        EXPECT_EQ(child.rect.left, expected[i].place.left);
        EXPECT_EQ(child.rect.top, expected[i].place.top);
        EXPECT_EQ(child.rect.right, expected[i].place.right);
        EXPECT_EQ(child.rect.bottom, expected[i].place.bottom);
    }
    const HWND order[] = {hwndbutton[0], hwndbutton[1], hwndbutton[2], hwndbutton[3],
                          hwndscroll,    hwndstatic,    hwndbutton[4]};
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i].hwnd, order[i]) << "child " << i;
    // The driver was loaded and the card initialised, once; closing turned
    // the speaker off.
    EXPECT_EQ(driver_calls, (std::vector<std::uint32_t>{ctvoice::kInitialise, ctvoice::kSpeaker}));
    EXPECT_TRUE(host->message_boxes().empty());
}

TEST_F(Startup, TheFirstPaintComesBeforeTheLoopAndSetsTheSizes) {
    PutDriverFile();
    platform::MessageSpy spy;
    WORD sizes_at_first_wait[4] = {};
    host->then([&] {
        sizes_at_first_wait[0] = xsize;
        sizes_at_first_wait[1] = ysize;
        sizes_at_first_wait[2] = xchar;
        sizes_at_first_wait[3] = ychar;
    });
    ThenClose();
    EXPECT_EQ(Run(), 0);
    // The main window's first WM_PAINT is sent (UpdateWindow), before any
    // message is taken from the loop.
    const auto& log = spy.messages();
    auto first_paint = std::find_if(log.begin(), log.end(), [](const auto& m) {
        return m.hwnd == hWnd && m.message == WM_PAINT;
    });
    auto first_posted =
        std::find_if(log.begin(), log.end(), [](const auto& m) { return m.posted; });
    ASSERT_NE(first_paint, log.end());
    EXPECT_FALSE(first_paint->posted);
    EXPECT_LT(first_paint - log.begin(), first_posted - log.begin());
    EXPECT_EQ(sizes_at_first_wait[0], 640);
    EXPECT_EQ(sizes_at_first_wait[1], 480);
    EXPECT_EQ(sizes_at_first_wait[2], platform::default_font_metrics().average_char_width);
    EXPECT_EQ(sizes_at_first_wait[3], platform::default_font_metrics().height);
}

TEST_F(Startup, ItOpensMaximisedWhateverTheShowRequest) {
    PutDriverFile();
    ThenClose();
    EXPECT_EQ(Run(0, SW_SHOWMINIMIZED), 0);
    ASSERT_FALSE(host->shown_windows().empty());
    EXPECT_EQ(host->shown_windows()[0].show_command, SW_SHOWMAXIMIZED);
}

TEST_F(Startup, EveryPaintLaysTheButtonsOutAgain) {
    PutDriverFile();
    std::map<std::string, RECT> places;
    host->then([] { platform::client_resized(hWnd, 100, 100); });
    host->then([&] {
        for (int i = 0; i < 5; ++i) {
            auto view = platform::window_view(hwndbutton[i]);
            places[view->text] = view->rect;
        }
    });
    ThenClose();
    EXPECT_EQ(Run(), 0);
    struct Case {
        const char* text;
        int x, y;
    } cases[] = {{"Play", 20, 14},
                 {"Stop", 40, 14},
                 {"Record", 59, 14},
                 {"Pause", 40, 29},
                 {"Start", 40, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(places[c.text].left, c.x) << c.text;
        EXPECT_EQ(places[c.text].top, c.y) << c.text;
        EXPECT_EQ(places[c.text].right - places[c.text].left, 10) << c.text;
        EXPECT_EQ(places[c.text].bottom - places[c.text].top, 10) << c.text;
    }
    EXPECT_EQ(xsize, 100);
    EXPECT_EQ(ysize, 100);
}

TEST_F(Startup, ASecondCopyIsRefusedWithoutAnOwnerAndCreatesNothing) {
    PutDriverFile();
    EXPECT_EQ(Run(/*previous=*/instance), 0);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    const platform::ShownMessageBox& box = host->message_boxes()[0];
    EXPECT_EQ(box.text, "Only one copy of this program will run at a time!");
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONHAND | MB_OK));
    EXPECT_EQ(box.owner, 0);
    EXPECT_TRUE(platform::top_level_windows().empty());
    EXPECT_TRUE(driver_calls.empty());
    // The class was not registered either.
    WNDCLASS wc;
    wc.lpfnWndProc = WNDPROC;
    wc.lpszClassName = "Vanto";
    EXPECT_TRUE(RegisterClass(&wc));
}

TEST_F(Startup, RealModeIsRefusedAfterTheWindowWithoutCallingTheDriver) {
    PutDriverFile();
    platform::set_win_flags(0);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    const platform::ShownMessageBox& box = host->message_boxes()[0];
    EXPECT_EQ(box.text, "This program will not run in Windows Real mode!");
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONHAND | MB_OK));
    EXPECT_EQ(box.owner, hWnd);
    // The window was made and shown, and is not destroyed first.
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_TRUE(IsWindowVisible(hWnd));
    // No DPMI host exists in real mode: nothing was loaded or called.
    EXPECT_TRUE(driver_calls.empty());
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_EQ(dwDosMemoryDriver, 0u);
}

TEST_F(Startup, AMissingDriverFileEndsTheProgramAfterItsOneMessage) {
    // No driver file anywhere; the platform's prompt is cancelled.
    host->answer_message_boxes({IDCANCEL});
    platform::MessageSpy spy;
    EXPECT_EQ(Run(), 0);  // no scripted step: the loop must end by itself
    ASSERT_EQ(host->message_boxes().size(), 2u);
    EXPECT_EQ(host->message_boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
    EXPECT_NE(host->message_boxes()[0].text.find("ct-voice.drv"), std::string::npos);
    const platform::ShownMessageBox& box = host->message_boxes()[1];
    EXPECT_EQ(box.text, "Voice driver not found!");
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.owner, hWnd);
    EXPECT_TRUE(driver_calls.empty());
    // The window was shown and painted once before the loop took the quit.
    int paints = 0;
    for (const auto& m : spy.to(hWnd)) paints += m.message == WM_PAINT;
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(host->shown_windows().size(), 1u);
}

TEST_F(Startup, ADriverFileTooShortForItsFieldsEndsTheProgramAsAMissingOneDoes) {
    std::vector<unsigned char> file = corvane_test::TestDriverFile();
    file.resize(ctvoice::kStatusWordOffset);  // the status word is cut off
    PutDriverFile(file);
    EXPECT_EQ(Run(), 0);  // no scripted step: the loop must end by itself
    ASSERT_EQ(host->message_boxes().size(), 1u);
    EXPECT_EQ(host->message_boxes()[0].text, "Voice driver not found!");
    EXPECT_EQ(host->message_boxes()[0].caption, "Corvane Error");
    EXPECT_TRUE(driver_calls.empty());
    EXPECT_EQ(dos::block_count(), 0u);
}

TEST_F(Startup, ClosingTheWindowFreesTheDriverBlockAndExitsWithZero) {
    PutDriverFile();
    WORD selector = 0;
    host->then([&] {
        selector = wDriverSelector;
        EXPECT_EQ(dos::lock_count(selector), 1);
        EXPECT_EQ(dos::block_count(), 1u);
    });
    ThenClose();
    platform::MessageSpy spy;
    // Freeing a block still locked would be a fault, raised here.
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(selector, 0);
    EXPECT_EQ(dos::lock_count(selector), -1) << "the block is gone";
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_FALSE(IsWindow(hWnd));
    // The close request went the whole way: system command, close, destroy.
    std::vector<Msg> to_main;
    for (const auto& m : spy.to(hWnd))
        if (m.message == WM_SYSCOMMAND || m.message == WM_CLOSE || m.message == WM_DESTROY)
            to_main.push_back({m.hwnd, m.message, m.wParam, m.lParam});
    EXPECT_MESSAGES(
        (std::vector<Msg>{
            {hWnd, WM_SYSCOMMAND, SC_CLOSE, 0}, {hWnd, WM_CLOSE, 0, 0}, {hWnd, WM_DESTROY, 0, 0}}),
        to_main);
}

TEST_F(Startup, ACardThatFailsToInitialiseSendsTheHardwareCommandFromInsideCreation) {
    PutDriverFile();
    init_answer = 2;  // the I/O address is not the card's
    platform::MessageSpy spy;
    // The hardware settings dialog opens; the user cancels it.
    host->on_dialog("SettingsBox", [](HWND dialog) {
        ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDCANCEL)));
    });
    ThenClose();
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    EXPECT_EQ(host->message_boxes()[0].text, "Error initializing voice card!");
    EXPECT_EQ(host->message_boxes()[0].owner, hWnd);
    EXPECT_EQ(host->dialogs(), std::vector<std::string>{"SettingsBox"});
    // The Hardware command reached the window inside its WM_CREATE, before the
    // window was shown, and stopped any voice first.
    std::vector<std::pair<Msg, int>> calls;
    for (const auto& m : spy.to(hWnd))
        if (m.message == WM_CREATE || m.message == WM_COMMAND || m.message == WM_SHOWWINDOW)
            calls.push_back({{m.hwnd, m.message, m.wParam, m.lParam}, m.depth});
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].first.message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(calls[1].first, (Msg{hWnd, WM_COMMAND, IDM_HARDWARE, 0}));
    EXPECT_EQ(calls[1].second, 2) << "sent from within WM_CREATE";
    EXPECT_EQ(calls[2].first, (Msg{hWnd, WM_COMMAND, ID_STOP, 0}));
    EXPECT_EQ(calls[2].second, 3) << "sent from within the Hardware command";
    EXPECT_EQ(calls[3].first.message, static_cast<UINT>(WM_SHOWWINDOW));
    // Cancelled: the card stays uninitialised; the dialog asked the
    // driver's version, and closing turned the speaker off.
    EXPECT_EQ(bCancel, 1);
    EXPECT_EQ(driver_calls, (std::vector<std::uint32_t>{ctvoice::kInitialise, ctvoice::kDriverVersion,
                                                        ctvoice::kSpeaker}));
    // The program ran on to its close, which released the driver.
    EXPECT_EQ(dos::block_count(), 0u);
}

// Everything a command could change, to compare before and after.
struct Snapshot {
    std::vector<std::string> windows;
    std::vector<UINT> menu_states;
    std::vector<long long> shared;
    std::size_t boxes = 0, blocks = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const platform::HeadlessHost& host) {
    Snapshot s;
    for (HWND top : platform::top_level_windows()) {
        std::vector<HWND> all{top};
        for (HWND child : platform::child_windows(top)) all.push_back(child);
        for (HWND hwnd : all) {
            auto v = platform::window_view(hwnd);
            std::ostringstream line;
            line << v->class_name << " '" << v->text << "' " << v->style << " " << v->rect.left
                 << "," << v->rect.top << "," << v->rect.right << "," << v->rect.bottom << " "
                 << v->visible << v->enabled;
            if (auto bar = platform::scroll_bar_view(hwnd))
                line << " " << bar->min << ".." << bar->max << "@" << bar->pos;
            s.windows.push_back(line.str());
        }
        for (const auto& popup : platform::menu_items(GetMenu(top))) {
            s.menu_states.push_back(popup.state);
            for (const auto& item : platform::menu_items(popup.popup))
                s.menu_states.push_back(item.state);
        }
    }
    s.shared = {bDataFileLoaded,
                bDataSaved,
                bRecord,
                bPaused,
                bCancel,
                bVocFile,
                bOpen,
                bExists,
                lSamplingRate,
                bPackingFormat,
                lFileLength,
                xsize,
                ysize,
                xchar,
                ychar,
                lDriverLength,
                static_cast<long long>(dwDosMemoryDriver),
                szFileName[0],
                szFilePath[0],
                szLastFile[0]};
    s.boxes = host.message_boxes().size();
    s.blocks = dos::block_count();
    return s;
}

TEST_F(Startup, CommandsWithoutAHandlerChangeNothing) {
    PutDriverFile();
    host->then([&] {
        while (platform::pump_one()) {
        }
        const Snapshot before = Take(*host);
        for (WPARAM id : {5, 6, 0, 8, 11, 16, 20, 25, 30, 33, 40, 42, 0x7FFF, 0xFFFF}) {
            EXPECT_EQ(SendMessage(hWnd, WM_COMMAND, id, 0), 0) << "command " << id;
            EXPECT_EQ(SendMessage(hWnd, WM_COMMAND, id, MAKELONG(hwndscroll, 0)), 0)
                << "command " << id;
            while (platform::pump_one()) {
            }
            EXPECT_EQ(Take(*host), before) << "command " << id;
        }
    });
    ThenClose();
    EXPECT_EQ(Run(), 0);
}

TEST_F(Startup, AMainWindowThatCannotBeCreatedEndsTheProgramBeforeTheLoop) {
    PutDriverFile();
    platform::set_window_limit(0);
    EXPECT_EQ(Run(), 0);  // no scripted step: entering the loop would fail the test
    EXPECT_EQ(hWnd, 0);
    EXPECT_TRUE(host->message_boxes().empty());
    EXPECT_TRUE(host->shown_windows().empty());
    EXPECT_TRUE(driver_calls.empty());
}

TEST_F(Startup, AClassThatCannotBeRegisteredEndsTheProgramSilently) {
    PutDriverFile();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VANTO";  // taken already, in another letter case
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(host->message_boxes().empty());
    EXPECT_TRUE(platform::top_level_windows().size() == 0);
}

TEST_F(Startup, ButtonsAndMenuItemsReachTheWindowAsTheirCommands) {
    PutDriverFile();
    platform::MessageSpy spy;
    host->then([] {
        EXPECT_TRUE(platform::click_button(hwndbutton[0]));
        EXPECT_FALSE(platform::click_button(hwndbutton[4])) << "Start is hidden";
        EXPECT_TRUE(platform::choose_menu_item(hWnd, IDM_ABOUT));
        EXPECT_TRUE(platform::choose_menu_item(hWnd, IDM_SAVE));
    });
    // About opens its box, which only OK closes; Save sends Stop first.
    HWND about = 0, ok = 0;
    host->on_dialog("AboutBox", [&](HWND dialog) {
        about = dialog;
        ok = GetDlgItem(dialog, IDOK);
        EXPECT_TRUE(platform::click_button(ok));
    });
    ThenClose();
    EXPECT_EQ(Run(), 0);
    EXPECT_MESSAGES((std::vector<Msg>{{hWnd, WM_COMMAND, ID_PLAY, MAKELONG(hwndbutton[0], BN_CLICKED)},
                                      {hWnd, WM_COMMAND, IDM_ABOUT, 0},
                                      // Posted before the box opened: its loop dispatches it.
                                      {hWnd, WM_COMMAND, IDM_SAVE, 0},
                                      {hWnd, WM_COMMAND, ID_STOP, 0},
                                      {about, WM_COMMAND, IDOK, MAKELONG(ok, BN_CLICKED)}}),
                    corvane_test::Logged(spy, {WM_COMMAND}));
}

}  // namespace
