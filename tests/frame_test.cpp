// Frames as the core gives them to every host: the entries of a system
// menu for a window's style, what Alt+Space and Alt+F4 do, and the move of
// a frame by its caption or from its menu's Move.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/frame_move.h"
#include "platform/host.h"
#include "platform/window_view.h"
#include "win16.h"

namespace {

using platform::FrameControls;
using platform::FrameMove;
using platform::MoveKey;
using platform::SystemMenuEntry;

// An entry as text, "&Move" or "-&Size" when greyed, "|" for a separator,
// so that a mismatch prints the whole menu.
std::vector<std::string> Described(const std::vector<SystemMenuEntry>& menu) {
    std::vector<std::string> out;
    // A greyed Size entry comes out as "-&Size", an enabled one as "&Size", and the order of the
    // menu is kept, so one vector comparison checks texts, order and greying together.
    for (const SystemMenuEntry& entry : menu) {
        // Command 0 is what marks a separator; its text must be empty as well.
        if (entry.command == 0) {
            EXPECT_TRUE(entry.text.empty()) << "a separator has no text";
            out.push_back("|");
        } else {
            out.push_back((entry.enabled ? "" : "-") + entry.text);
        }
    }
    return out;
}

// Each style goes through frame_controls, and the menu is checked twice: first its texts, order
// and greying, then the command behind each text.
TEST(SystemMenu, ItsEntriesAreWhatTheFrameOfTheStyleCanDo) {
    // The tab and the shortcut after it are part of the entry's own text, so they are compared too
    // and also serve as the key in the command map below.
    const std::string close = "&Close\tAlt+F4";
    struct Case {
        const char* what;
        // The raw value 0x80C00080 lacks the WS_SYSMENU bit, 0x00080000, which is why its expected
        // menu is empty.
        DWORD style;
        std::vector<std::string> entries;
    } cases[] = {
        {"a dialog's modal frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {"&Move", close}},
        {"the About box, no system menu", 0x80C00080, {}},
        {"the main window, maximised", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE,
         {"&Restore", "-&Move", "-&Size", "Mi&nimize", "-Ma&ximize", "|", close}},
        {"the main window, restored", WS_OVERLAPPEDWINDOW,
         {"-&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "|", close}},
        {"the main window, minimised", WS_OVERLAPPEDWINDOW | WS_MINIMIZE,
         {"&Restore", "&Move", "-&Size", "-Mi&nimize", "Ma&ximize", "|", close}},
        {"a sizing border without boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
         {"&Move", "&Size", "|", close}},
        {"a minimise box alone", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         {"-&Restore", "&Move", "Mi&nimize", "|", close}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameControls frame = platform::frame_controls(c.style);
        EXPECT_EQ(Described(frame.menu), c.entries);
        // Commands are looked up by text, not by position, because the same entry stands at
        // different places in different menus. The empty key with command 0 stands for the
        // separator.
        const std::map<std::string, WPARAM> commands = {
            {"&Restore", SC_RESTORE}, {"&Move", SC_MOVE},         {"&Size", SC_SIZE},
            {"Mi&nimize", SC_MINIMIZE}, {"Ma&ximize", SC_MAXIMIZE}, {close, SC_CLOSE}, {"", 0}};
        for (const SystemMenuEntry& entry : frame.menu) {
            // The assertion has to come first: at() on the next line throws for a text the map
            // does not hold.
            ASSERT_TRUE(commands.count(entry.text)) << entry.text;
            EXPECT_EQ(entry.command, commands.at(entry.text)) << entry.text;
        }
    }
}

// Windows 3.0's message box has Move and Close; Close is greyed where
// Escape answers nothing, and so is what Alt+F4 would do.
TEST(SystemMenu, AMessageBoxHasMoveAndACloseThatAnswersAsEscape) {
    // Each type is paired with whether its box can be closed without choosing a button. MB_YESNO
    // has no such answer, so its menu is expected as "&Move", "-&Close\tAlt+F4".
    struct Case {
        UINT type;
        bool close;
    } cases[] = {{MB_OK, true},       {MB_OKCANCEL, true}, {MB_ABORTRETRYIGNORE, false},
                 {MB_YESNOCANCEL, true}, {MB_YESNO, false},   {MB_RETRYCANCEL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const platform::MessageBoxLayout layout = platform::message_box_layout(c.type);
        EXPECT_EQ(Described(layout.frame.menu),
                  (std::vector<std::string>{"&Move", std::string(c.close ? "" : "-") + "&Close\tAlt+F4"}));
        EXPECT_EQ(layout.frame.close, c.close);
        // The frame's close flag and the Escape answer must agree for each type: an enabled Close
        // with an answer of 0 would have nothing to report to the caller.
        EXPECT_EQ(layout.frame.close, layout.escape_answer != 0);
    }
}

TEST(SystemMenu, AltSpaceOpensTheMenuWhereThereIsOneAndAltF4AsksToClose) {
    using Key = FrameControls::Key;
    // The two styles differ in WS_SYSMENU alone, so a difference in the answers below comes from
    // the system menu.
    const FrameControls with_menu = platform::frame_controls(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    const FrameControls without = platform::frame_controls(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    EXPECT_EQ(with_menu.command_of(Key::AltSpace), SC_KEYMENU);
    // A command of 0 means that the key does nothing.
    EXPECT_EQ(without.command_of(Key::AltSpace), 0u) << "nothing to open";
    // As the window manager's close request: the window decides.
    EXPECT_EQ(with_menu.command_of(Key::AltF4), SC_CLOSE);
    EXPECT_EQ(without.command_of(Key::AltF4), SC_CLOSE);
}

// What a move does, one step at a time: the frame starts at (100, 50),
// the pointer at (150, 60).
struct Step {
    // The kind decides which other member counts: pointer is read for Pointer and key for Key,
    // while Press and Release use neither.
    enum Kind { Pointer, Key, Press, Release } kind;
    // This is an absolute position, not a distance from the previous step.
    POINT pointer{};
    MoveKey key = MoveKey::Other;
};
Step To(int x, int y) { return {Step::Pointer, POINT{x, y}}; }
Step Key(MoveKey key) { return {Step::Key, {}, key}; }
const Step kPress{Step::Press};
const Step kRelease{Step::Release};

TEST(FrameMove, TheFrameFollowsThePointerAndTheKeysUntilTheMoveEnds) {
    // The expected places are written in multiples of the step, so the cases hold whatever its
    // size. Three times Right and once Left make 2 * k across; twice Down and once Up make k down.
    constexpr int k = FrameMove::kKeyStep;
    struct Case {
        const char* what;
        // The start decides what ends the move. A caption drag begins with the button down, so the
        // release ends it and a press does not; a menu move begins with the button up, so a press
        // ends it and a release does not.
        FrameMove::Start start;
        std::vector<Step> steps;
        // The frame moves by as much as the pointer has moved since the start. To(190, 40) is 40
        // right and 20 up from (150, 60), so the frame goes from (100, 50) to (140, 30).
        POINT place;
        // Escape restores the frame but not the pointer, so a drag to (190, 40) that is then
        // cancelled expects the frame at (100, 50) and the pointer still at (190, 40).
        POINT pointer;
        bool going;
    } cases[] = {
        {"a tap on the caption moves nothing and ends", FrameMove::Start::CaptionDrag, {kRelease},
         {100, 50}, {150, 60}, false},
        {"a drag follows the pointer", FrameMove::Start::CaptionDrag, {To(160, 70), To(190, 40)},
         {140, 30}, {190, 40}, true},
        {"the release leaves the frame where it is", FrameMove::Start::CaptionDrag,
         {To(190, 40), kRelease, To(300, 300)}, {140, 30}, {190, 40}, false},
        {"Escape puts a drag back", FrameMove::Start::CaptionDrag, {To(190, 40), Key(MoveKey::Escape)},
         {100, 50}, {190, 40}, false},
        {"the caption's own press does not end its drag", FrameMove::Start::CaptionDrag,
         {kPress, To(151, 61)}, {101, 51}, {151, 61}, true},
        {"Enter ends a drag where it is", FrameMove::Start::CaptionDrag, {To(151, 61), Key(MoveKey::Enter)},
         {101, 51}, {151, 61}, false},
        {"the arrow keys move the frame and the pointer", FrameMove::Start::MenuMove,
         {Key(MoveKey::Right), Key(MoveKey::Right), Key(MoveKey::Right), Key(MoveKey::Down), Key(MoveKey::Down),
          Key(MoveKey::Left), Key(MoveKey::Up)},
         {100 + 2 * k, 50 + k}, {150 + 2 * k, 60 + k}, true},
        {"other keys do nothing", FrameMove::Start::MenuMove, {Key(MoveKey::Other)}, {100, 50}, {150, 60}, true},
        {"a menu move follows the pointer with its button up", FrameMove::Start::MenuMove, {To(170, 90)},
         {120, 80}, {170, 90}, true},
        {"Enter keeps the place", FrameMove::Start::MenuMove,
         {Key(MoveKey::Down), Key(MoveKey::Enter), Key(MoveKey::Down), To(0, 0)}, {100, 50 + k}, {150, 60 + k},
         false},
        {"a click keeps the place", FrameMove::Start::MenuMove, {To(170, 90), kPress, To(0, 0)}, {120, 80},
         {170, 90}, false},
        {"a release is no click", FrameMove::Start::MenuMove, {kRelease, To(151, 60)}, {101, 50}, {151, 60},
         true},
        {"Escape puts it back", FrameMove::Start::MenuMove,
         {Key(MoveKey::Right), To(400, 300), Key(MoveKey::Escape), Key(MoveKey::Right)}, {100, 50}, {400, 300},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameMove move(c.start, POINT{100, 50}, POINT{150, 60});
        // A new move is under way from either start, before any input has come.
        EXPECT_TRUE(move.going());
        // Steps are fed on even after the move has ended. Cases such as "Enter keeps the place"
        // depend on this to show that later keys and pointer moves change neither frame nor
        // pointer.
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Pointer: move.pointer_moved(step.pointer); break;
                case Step::Key: move.key(step.key); break;
                case Step::Press: move.button_pressed(); break;
                case Step::Release: move.button_released(); break;
            }
        }
        // The coordinates are compared one by one, since POINT is a plain structure without an
        // equality operator.
        EXPECT_EQ(move.place().x, c.place.x);
        EXPECT_EQ(move.place().y, c.place.y);
        EXPECT_EQ(move.pointer().x, c.pointer.x);
        EXPECT_EQ(move.pointer().y, c.pointer.y);
        EXPECT_EQ(move.going(), c.going);
    }
}

}  // namespace
