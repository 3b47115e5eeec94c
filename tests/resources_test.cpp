// The program's resources: the menu VANTO item by item, and the icon VANTO
// (32 x 32, at most 16 colours of the VGA palette, two white reels above a
// cyan body).

#include "resources/resources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "menus.h"
#include "platform/module.h"

namespace {

// Builds the text depth first: an item's own line, then the items of its popup two spaces deeper.
// An item without a popup ends the recursion, since an empty list gives an empty string. The
// separator flag is tested first, so such an item shows neither text nor id.
std::string Describe(const std::vector<platform::MenuItemSpec>& items, int depth = 0) {
    std::ostringstream out;
    for (const auto& item : items) {
        out << std::string(depth * 2, ' ');
        if (item.state & MF_SEPARATOR)
            out << "----";
        else if (item.state & MF_POPUP)
            out << "[" << item.text << "]";
        else
            out << item.text << " " << item.id;
        // Flags beyond these two print as a number. The expected menu text has none, so an item
        // that came out greyed or checked would fail the comparison.
        if (item.state & ~(MF_SEPARATOR | MF_POPUP)) out << " state " << item.state;
        out << "\n" << Describe(item.popup, depth + 1);
    }
    return out.str();
}

TEST(Resources, TheMenuVanto) {
    auto menu = platform::parse_menu_template(std::span(VantoMenu, VantoMenuItems));
    // Stops here on a failed parse, because the next line dereferences the result.
    ASSERT_TRUE(menu);
    EXPECT_EQ(Describe(*menu),
              "[&File]\n"
              "  &Open 12\n"
              "  &Save 13\n"
              "  Save &As 14\n"
              "  ----\n"
              "  &Exit 15\n"
              "[&Edit]\n"
              "  &Undo 21\n"
              "  ----\n"
              "  Cu&t 22\n"
              "  &Copy 23\n"
              "  &Paste 24\n"
              "[&Settings]\n"
              "  &Hardware 31\n"
              "  &Data File 32\n"
              "[&About...]\n"
              "  &About Corvane 41\n");
}

TEST(Resources, TheTableNamesTheMenuAndTheIcon) {
    HINSTANCE instance = platform::load_module(ProgramResources());
    const RESOURCEENTRY* menu = platform::find_resource(instance, RT_MENU, "VANTO");
    ASSERT_NE(menu, nullptr);
    // Compares addresses, not contents: the table entry has to point at the menu array itself, the
    // one the test above parses.
    EXPECT_EQ(menu->data, VantoMenu);
    const RESOURCEENTRY* icon = platform::find_resource(instance, RT_ICON, "Vanto");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->data, &VantoIcon);
    EXPECT_STREQ(szClassName, "Vanto");
}

// The icon, decoded: one colour per pixel, "None" for transparent.
struct Picture {
    int width = 0, height = 0, colours = 0;
    std::vector<std::string> pixels;  // colour of each pixel, row by row
    // Pixels lie row by row, so in a 32-pixel-wide picture (4, 7) is index 7 * 32 + 4 = 228. The
    // index is not checked; callers keep x and y inside the picture.
    std::string at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads the XPM strings in order: the header, one legend line a colour, then one string a row.
// With 5 colours the legend is xpm[1] to xpm[5] and row 0 is xpm[6]. The checks are EXPECTs, so
// decoding goes on after a mismatch.
Picture Decode(const char* const* xpm) {
    Picture picture;
    int chars = 0;
    EXPECT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &picture.width, &picture.height, &picture.colours,
                          &chars),
              4);
    EXPECT_EQ(chars, 1);
    std::map<char, std::string> legend;
    for (int i = 0; i < picture.colours; ++i) {
        std::string line = xpm[1 + i];
        // A legend line is the key character, " c " and the colour: ". c #FFFFFF" maps '.' to
        // "#FFFFFF".
        EXPECT_EQ(line.substr(1, 3), " c ") << line;
        legend[line[0]] = line.substr(4);
    }
    for (int y = 0; y < picture.height; ++y) {
        std::string row = xpm[1 + picture.colours + y];
        EXPECT_EQ(static_cast<int>(row.size()), picture.width) << "row " << y;
        for (char c : row) {
            EXPECT_TRUE(legend.contains(c)) << "row " << y << " uses '" << c << "'";
            picture.pixels.push_back(legend[c]);
        }
    }
    return picture;
}

// The pixels of one colour that touch each other, as separate regions.
int Regions(const Picture& p, const std::string& colour, int rows) {
    // A flood fill with its own stack, over the first `rows` rows. Pixels that touch only at a
    // corner count as apart.
    std::vector<bool> seen(p.pixels.size());
    int regions = 0;
    for (int start = 0; start < p.width * rows; ++start) {
        if (seen[start] || p.pixels[start] != colour) continue;
        ++regions;
        std::vector<int> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            int x = at % p.width, y = at / p.width;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= p.width || ny >= rows) continue;
                int next = ny * p.width + nx;
                if (!seen[next] && p.pixels[next] == colour) {
                    // Marked when pushed, not when popped, so that no pixel enters the stack
                    // twice.
                    seen[next] = true;
                    stack.push_back(next);
                }
            }
        }
    }
    return regions;
}

TEST(Resources, TheIconIsATapeRecorderIn16Colours) {
    Picture icon = Decode(VantoIcon.xpm);
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    const std::set<std::string> vga = {"None",    "#000000", "#800000", "#008000", "#808000",
                                       "#000080", "#800080", "#008080", "#C0C0C0", "#808080",
                                       "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF",
                                       "#00FFFF", "#FFFFFF"};
    std::set<std::string> used(icon.pixels.begin(), icon.pixels.end());
    EXPECT_LE(used.size() - used.count("None"), 16u);
    for (const std::string& colour : used)
        EXPECT_TRUE(vga.contains(colour)) << colour << " is no VGA colour";

    // Two white reels, side by side, all above the cyan body.
    int lowest_white = -1, highest_cyan = icon.height, widest_cyan_row = 0;
    // Row numbers grow downwards, so the last row with white is the lowest. Without white or cyan
    // the start values -1 and 32 would pass the order check below; the region count and the body's
    // width catch that case.
    for (int y = 0; y < icon.height; ++y) {
        int cyan = 0;
        for (int x = 0; x < icon.width; ++x) {
            if (icon.at(x, y) == "#FFFFFF") lowest_white = y;
            if (icon.at(x, y) == "#00FFFF") {
                highest_cyan = std::min(highest_cyan, y);
                ++cyan;
            }
        }
        widest_cyan_row = std::max(widest_cyan_row, cyan);
    }
    EXPECT_LT(lowest_white, highest_cyan);
    EXPECT_EQ(Regions(icon, "#FFFFFF", icon.height), 2);
    EXPECT_GE(widest_cyan_row, 24) << "the body spans the icon";
    EXPECT_NE(icon.at(8, 7), "#FFFFFF") << "a reel has a hub";
    // Columns 4 and 27 mirror each other in a 32-pixel row (4 + 27 = 31), so this pair looks for
    // white in both reels.
    EXPECT_EQ(icon.at(4, 7), "#FFFFFF");
    EXPECT_EQ(icon.at(27, 7), "#FFFFFF");
}

}  // namespace
