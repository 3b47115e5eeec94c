// A message box as the core lays it out for every host that draws one:
// where its focus goes and which button carries the default frame, where
// its icon, its text's lines and its buttons go in the host's font, where
// it opens on the screen, and its icons' pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box_geometry.h"
#include "win16.h"

namespace {

using platform::DialogKey;
using platform::MessageBoxIcon;

// A font of the fixture: every character 6 pixels wide, 12 high, so the
// dialog units are 1.5 pixels across and 1.5 down: margins 12, buttons
// 60 x 21 at least, 12 apart.
constexpr int kCharWidth = 6;
constexpr int kHeight = 12;

int fixed_width(std::string_view text) {
    int characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return characters * kCharWidth;
}

platform::MessageBoxMetrics fixture_metrics(int screen_width = 640) {
    platform::MessageBoxMetrics metrics;
    metrics.font.average_char_width = kCharWidth;
    metrics.font.height = kHeight;
    metrics.measure = fixed_width;
    metrics.screen_width = screen_width;
    return metrics;
}

platform::MessageBoxGeometry laid_out(UINT flags, std::string_view text, int screen_width = 640) {
    return platform::message_box_geometry(platform::message_box_layout(flags), flags, text,
                                          fixture_metrics(screen_width));
}

std::string describe(const RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return out.str();
}

int width_of(const RECT& r) {
    return r.right - r.left;
}

bool inside(const RECT& inner, const platform::Size& client) {
    return inner.left >= 0 && inner.top >= 0 && inner.right <= client.width && inner.bottom <= client.height;
}

std::string without_spaces(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (c != ' ') kept += c;
    return kept;
}

TEST(MessageBoxLayout, TabMovesTheFocusAndTheDefaultFrameGoesWithIt) {
    struct Case {
        const char* what;
        UINT flags;
        int focused;
        DialogKey key;
        int focus_after;
    } cases[] = {
        {"Tab: the next button", MB_YESNOCANCEL, IDYES, DialogKey::Tab, IDNO},
        {"Tab from the last: the first", MB_YESNOCANCEL, IDCANCEL, DialogKey::Tab, IDYES},
        {"Shift+Tab: the one before", MB_YESNOCANCEL, IDNO, DialogKey::ShiftTab, IDYES},
        {"Shift+Tab from the first: the last", MB_ABORTRETRYIGNORE, IDABORT, DialogKey::ShiftTab, IDIGNORE},
        {"Tab at a lone OK: OK", MB_OK, IDOK, DialogKey::Tab, IDOK},
        {"Tab from no button: the default one", MB_YESNO | MB_DEFBUTTON2, 0, DialogKey::Tab, IDNO},
        {"Tab from no button of the box", MB_OKCANCEL, IDYES, DialogKey::Tab, IDOK},
        {"Enter does not move it", MB_OKCANCEL, IDCANCEL, DialogKey::Enter, IDCANCEL},
        {"nor Escape", MB_RETRYCANCEL, IDRETRY, DialogKey::Escape, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::MessageBoxLayout layout = platform::message_box_layout(c.flags);
        EXPECT_EQ(layout.focus_after(c.key, c.focused), c.focus_after);
    }

    // The frame is on the focused button, and on the default one while the
    // focus is on none of the box's buttons.
    const platform::MessageBoxLayout layout = platform::message_box_layout(MB_YESNOCANCEL | MB_DEFBUTTON2);
    for (int focused : {IDYES, IDNO, IDCANCEL}) EXPECT_EQ(layout.framed_button(focused), focused);
    EXPECT_EQ(layout.framed_button(0), IDNO);
    EXPECT_EQ(layout.framed_button(IDOK), IDNO) << "no button of the box";
}

// Boxes measured by hand from the rules: margins of 8 dialog units, the
// icon's 32 pixels, one line's height, buttons of 40 x 14 units 8 apart,
// the row centred.
TEST(MessageBoxGeometry, PlacesOfTheIconTheTextAndTheButtons) {
    struct Case {
        const char* what;
        UINT flags;
        const char* text;
        std::vector<std::string> lines;
        platform::TextAlign align;
        RECT icon;
        RECT text_place;
        std::vector<RECT> buttons;
        platform::Size client;
    } cases[] = {
        // The text's 30 pixels beside the icon, centred on its height; the
        // lone OK centred under both.
        {"a lone OK under an icon and a short text", MB_OK | MB_ICONASTERISK, "Hello", {"Hello"},
         platform::TextAlign::Left, {12, 12, 44, 44}, {56, 22, 86, 34}, {{19, 56, 79, 77}}, {98, 89}},
        // The buttons' row is wider than icon and text: it makes the width.
        {"three buttons", MB_YESNOCANCEL | MB_ICONQUESTION, "Save?", {"Save?"}, platform::TextAlign::Left,
         {12, 12, 44, 44}, {56, 22, 216, 34}, {{12, 56, 72, 77}, {84, 56, 144, 77}, {156, 56, 216, 77}},
         {228, 89}},
        // No icon: the text centred across the box, the buttons below it.
        {"no icon", MB_OKCANCEL, "Go on?", {"Go on?"}, platform::TextAlign::Center, {0, 0, 0, 0},
         {12, 12, 144, 24}, {{12, 36, 72, 57}, {84, 36, 144, 57}}, {156, 69}},
        // Three lines are taller than the icon: the text starts at the top
        // and the buttons come below its last line.
        {"lines taller than the icon", MB_OK | MB_ICONHAND, "one\ntwo\nthree", {"one", "two", "three"},
         platform::TextAlign::Left, {12, 12, 44, 44}, {56, 12, 86, 48}, {{19, 60, 79, 81}}, {98, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::MessageBoxGeometry box = laid_out(c.flags, c.text);
        EXPECT_EQ(box.lines, c.lines);
        EXPECT_EQ(box.align, c.align);
        EXPECT_EQ(describe(box.icon_place), describe(c.icon));
        EXPECT_EQ(describe(box.text), describe(c.text_place));
        ASSERT_EQ(box.buttons.size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i)
            EXPECT_EQ(describe(box.buttons[i]), describe(c.buttons[i])) << "button " << i;
        EXPECT_EQ(box.client, c.client);
    }
}

// What holds for every box: the icon its flags name, a lone button in the
// middle, the buttons of one size in their order, nothing outside the
// client area, the text whole, and a box no wider than 5/8 of the screen
// where its buttons allow.
TEST(MessageBoxGeometry, EveryBoxShowsItsTextWholeInsideIt) {
    const std::string long_name(120, 'x');
    struct Case {
        const char* what;
        UINT flags;
        std::string text;
        int screen_width;
        MessageBoxIcon icon;
        std::size_t lines;  // how many the text takes
    } cases[] = {
        {"a long name without spaces is broken inside it", MB_YESNOCANCEL | MB_ICONQUESTION,
         "File " + long_name + ".voc not saved. Save now?", 640, MessageBoxIcon::Question, 4},
        {"the same on a narrow screen takes more lines", MB_YESNOCANCEL | MB_ICONQUESTION,
         "File " + long_name + ".voc not saved. Save now?", 320, MessageBoxIcon::Question, 8},
        {"a sentence wraps at its spaces", MB_OK | MB_ICONEXCLAMATION,
         "Error initializing voice card! The card does not answer at the address and the interrupt "
         "that the driver names; choose others in the settings.",
         640, MessageBoxIcon::Exclamation, 3},
        {"no icon", MB_OK, long_name + " " + long_name, 640, MessageBoxIcon::None, 4},
        {"the stop icon", MB_OK | MB_ICONSTOP, "Voice driver not found!", 640, MessageBoxIcon::Stop, 1},
        {"the information icon", MB_OK | MB_ICONINFORMATION, "Done.", 640, MessageBoxIcon::Information, 1},
        {"an icon value that names none", MB_OK | 0x0050, "Done.", 640, MessageBoxIcon::None, 1},
        {"an empty text still has its line", MB_RETRYCANCEL | MB_ICONHAND, "", 640, MessageBoxIcon::Stop, 1},
        {"a screen of unknown width counts as VGA's", MB_OK | MB_ICONQUESTION,
         "File " + long_name + ".voc not saved. Save now?", 0, MessageBoxIcon::Question, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::MessageBoxLayout layout = platform::message_box_layout(c.flags);
        const platform::MessageBoxGeometry box = laid_out(c.flags, c.text, c.screen_width);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.icon_place.right > box.icon_place.left, c.icon != MessageBoxIcon::None);
        EXPECT_EQ(box.lines.size(), c.lines);

        // The text whole: only the spaces at the breaks are left out, and
        // each line fits its place, which lies in the box beside the icon.
        std::string shown;
        for (const std::string& line : box.lines) {
            shown += line;
            EXPECT_LE(fixed_width(line), width_of(box.text)) << '"' << line << '"';
        }
        EXPECT_EQ(without_spaces(shown), without_spaces(c.text));
        EXPECT_EQ(box.text.bottom - box.text.top, static_cast<int>(box.lines.size()) * kHeight);
        EXPECT_TRUE(inside(box.text, box.client)) << describe(box.text);
        if (c.icon != MessageBoxIcon::None) {
            EXPECT_TRUE(inside(box.icon_place, box.client));
            EXPECT_GT(box.text.left, box.icon_place.right) << "the text beside the icon";
        }
        // The buttons' row and its margins may want more.
        const int widest = (c.screen_width > 0 ? c.screen_width : 640) * 5 / 8;
        const int row = box.buttons.back().right - box.buttons.front().left;
        EXPECT_LE(box.client.width, std::max(widest, row + 2 * 12));

        // The buttons: one each, one size, left to right, below the text
        // and the icon, the row's middle the box's.
        ASSERT_EQ(box.buttons.size(), layout.buttons.size());
        for (std::size_t i = 0; i < box.buttons.size(); ++i) {
            const RECT& b = box.buttons[i];
            EXPECT_TRUE(inside(b, box.client)) << describe(b);
            EXPECT_GE(b.top, std::max(box.text.bottom, box.icon_place.bottom));
            EXPECT_EQ(width_of(b), width_of(box.buttons[0]));
            if (i > 0) {
                EXPECT_GT(b.left, box.buttons[i - 1].right);
            }
        }
        const int row_middle2 = box.buttons.front().left + box.buttons.back().right;
        EXPECT_LE(std::abs(row_middle2 - box.client.width), 1) << "the row centred";
    }
}

// A label wider than the buttons' least width widens them all; its "&"
// takes no room.
TEST(MessageBoxGeometry, ButtonsAreAsWideAsTheWidestLabel) {
    platform::MessageBoxLayout layout = platform::message_box_layout(MB_YESNO);
    layout.labels = {"&Overwrite the file", "&No"};
    const platform::MessageBoxGeometry box =
        platform::message_box_geometry(layout, MB_YESNO, "Sure?", fixture_metrics());
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(width_of(box.buttons[0]), fixed_width("Overwrite the file") + 2 * kCharWidth);
    EXPECT_EQ(width_of(box.buttons[1]), width_of(box.buttons[0]));
}

TEST(MessageBoxPlace, CentredOnTheScreenAndKeptOnIt) {
    struct Case {
        const char* what;
        RECT screen;
        platform::Size outer;
        POINT at;
    } cases[] = {
        {"centred", {0, 0, 1024, 768}, {300, 120}, {362, 324}},
        {"an odd pixel goes right and down", {0, 0, 1024, 768}, {301, 121}, {361, 323}},
        {"a second screen's own middle", {1024, 0, 2304, 1024}, {200, 100}, {1564, 462}},
        {"a free area below a panel", {0, 30, 800, 600}, {200, 100}, {300, 265}},
        {"wider than the screen: its left on the screen", {0, 0, 640, 480}, {800, 100}, {0, 190}},
        {"taller than the screen: its caption on the screen", {100, 50, 740, 530}, {200, 700}, {320, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = platform::message_box_place(c.screen, c.outer);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

// Each icon a whole 32 x 32 picture of its own colours: XPM's header,
// one colour line per colour, 32 rows of 32 pixels of those colours.
TEST(MessageBoxIcons, EachIconIsAWholePictureInItsColours) {
    struct Case {
        UINT flags;
        MessageBoxIcon icon;
        const char* name;
        std::vector<std::string> colours;  // that its picture must have
    } cases[] = {
        {MB_ICONHAND, MessageBoxIcon::Stop, "stop", {"#FF0000", "#FFFFFF", "#000000"}},
        {MB_ICONEXCLAMATION, MessageBoxIcon::Exclamation, "exclamation", {"#FFFF00", "#000000"}},
        {MB_ICONQUESTION, MessageBoxIcon::Question, "question", {"#FFFFFF", "#000000", "#000080"}},
        {MB_ICONASTERISK, MessageBoxIcon::Information, "information", {"#FFFFFF", "#000000", "#0000FF"}},
    };
    std::set<std::vector<std::string>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::message_box_icon(c.flags | MB_YESNO | MB_DEFBUTTON2), c.icon);
        EXPECT_STREQ(platform::message_box_icon_name(c.icon), c.name);
        const char* const* picture = platform::message_box_icon_picture(c.icon);
        ASSERT_NE(picture, nullptr);
        int width = 0, height = 0, count = 0, per_pixel = 0;
        ASSERT_EQ(std::sscanf(picture[0], "%d %d %d %d", &width, &height, &count, &per_pixel), 4);
        EXPECT_EQ(width, platform::kMessageBoxIconSize);
        EXPECT_EQ(height, platform::kMessageBoxIconSize);
        ASSERT_EQ(per_pixel, 1);
        std::map<char, std::string> palette;
        for (int i = 1; i <= count; ++i) {
            const std::string line = picture[i];
            ASSERT_GE(line.size(), 5u) << line;
            EXPECT_EQ(line.substr(1, 3), " c ") << line;
            palette[line[0]] = line.substr(4);
        }
        std::set<std::string> used;
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            const std::string row = picture[1 + count + y];
            ASSERT_EQ(static_cast<int>(row.size()), width) << "row " << y;
            for (char pixel : row) {
                ASSERT_TRUE(palette.contains(pixel)) << "row " << y << " has '" << pixel << "'";
                used.insert(palette[pixel]);
            }
            rows.push_back(row);
        }
        for (const std::string& colour : c.colours) EXPECT_TRUE(used.contains(colour)) << colour;
        EXPECT_TRUE(used.contains("None")) << "its corners show the box";
        pictures.insert(rows);
    }
    EXPECT_EQ(pictures.size(), 4u) << "four pictures of their own";
    EXPECT_EQ(platform::message_box_icon_picture(MessageBoxIcon::None), nullptr);
    EXPECT_EQ(platform::message_box_icon(MB_OK), MessageBoxIcon::None);
}

}  // namespace
