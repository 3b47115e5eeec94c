// The main window's button layout: proportions of the client area formed
// with a 64-bit significand and truncated.
#include "view/layout.h"


#include <gtest/gtest.h>

namespace {

struct Place {
    int x, y, cx, cy;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << "(" << p.x << ", " << p.y << ") " << p.cx << " x " << p.cy;
}

// Copies the result into Place, which can be compared and printed by GoogleTest.
Place At(int index, WORD width, WORD height) {
    BUTTONPLACE p = ButtonPlace(index, width, height);
    return Place{p.x, p.y, p.cx, p.cy};
}

// The doubles nearest 0.15, 0.3 and 0.6 lie just below those decimals, so 480 x 0.15 is a little
// under 72 and truncates to 71. Those nearest 0.1, 0.2 and 0.4 lie just above, so 640 x 0.1 stays
// 64.
TEST(Layout, ProductsOfExactMultiplesComeOutOneLowerForFactorsJustBelowTheirDecimal) {
    struct Case {
        WORD size;
        double factor;
        int expected;
    } cases[] = {
        {480, 0.15, 71},     {480, 0.3, 143},    {640, 0.6, 383},
        {100, 0.15, 14},     {100, 0.3, 29},     {100, 0.6, 59},
        {640, 0.1, 64},      {640, 0.2, 128},    {640, 0.4, 256},
        {100, 0.1, 10},      {20, 0.15, 2},      {0, 0.6, 0},
        {1, 0.6, 0},         {65535, 0.1, 6553}, {65535, 0.6, 39320},
        {300, 2.0 / 3, 199},  // the double nearest 2/3 lies below it too
    };
    for (const Case& c : cases)
        EXPECT_EQ(Proportion(c.size, c.factor), c.expected) << c.size << " x " << c.factor;
    // In plain double precision the first rounds up to 72: the extended
    // product is what keeps it below.  (The expected values were worked
    // out with exact fractions rounded to a 64-bit significand.)
    EXPECT_EQ(static_cast<int>(480 * 0.15), 72);
}

// Play, for example, starts at 0.2 of the width, 128, and 0.15 of the height, 71, and measures a
// tenth of each side, 64 x 48. Record's 0.6 of the width gives 383, not 384, so the row is one
// pixel short of even spacing.
TEST(Layout, ButtonsForA640By480ClientArea) {
    EXPECT_EQ(At(0, 640, 480), (Place{128, 71, 64, 48}));   // Play
    EXPECT_EQ(At(1, 640, 480), (Place{256, 71, 64, 48}));   // Stop
    EXPECT_EQ(At(2, 640, 480), (Place{383, 71, 64, 48}));   // Record
    EXPECT_EQ(At(3, 640, 480), (Place{256, 143, 64, 48}));  // Pause
    EXPECT_EQ(At(4, 640, 480), (Place{256, 0, 64, 48}));    // Start
}

TEST(Layout, ButtonsForA100By100ClientArea) {
    EXPECT_EQ(At(0, 100, 100), (Place{20, 14, 10, 10}));
    EXPECT_EQ(At(1, 100, 100), (Place{40, 14, 10, 10}));
    EXPECT_EQ(At(2, 100, 100), (Place{59, 14, 10, 10}));
    EXPECT_EQ(At(3, 100, 100), (Place{40, 29, 10, 10}));
    EXPECT_EQ(At(4, 100, 100), (Place{40, 0, 10, 10}));
}

// Sizes that do not divide evenly are cut, not rounded: 705 x 0.15 is 105.75 and gives 105, 1024 x
// 0.2 is 204.8 and gives 204. In a 7 x 9 area a tenth of either side is below 1, so the buttons
// keep a position but have no size.
TEST(Layout, ButtonsForOtherSizes) {
    struct Case {
        WORD width, height;
        Place play, stop, record, pause, start;
    } cases[] = {
        {1024,
         705,
         {204, 105, 102, 70},
         {409, 105, 102, 70},
         {614, 105, 102, 70},
         {409, 211, 102, 70},
         {409, 0, 102, 70}},
        {800,
         600,
         {160, 89, 80, 60},
         {320, 89, 80, 60},
         {479, 89, 80, 60},
         {320, 179, 80, 60},
         {320, 0, 80, 60}},
        {1920,
         1080,
         {384, 161, 192, 108},
         {768, 161, 192, 108},
         {1151, 161, 192, 108},
         {768, 323, 192, 108},
         {768, 0, 192, 108}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {7, 9, {1, 1, 0, 0}, {2, 1, 0, 0}, {4, 1, 0, 0}, {2, 2, 0, 0}, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(At(0, c.width, c.height), c.play);
        EXPECT_EQ(At(1, c.width, c.height), c.stop);
        EXPECT_EQ(At(2, c.width, c.height), c.record);
        EXPECT_EQ(At(3, c.width, c.height), c.pause);
        EXPECT_EQ(At(4, c.width, c.height), c.start);
    }
    // The buttons are numbered 0 to 4; the index just past them gives an all-zero place.
    EXPECT_EQ(At(5, 640, 480), (Place{0, 0, 0, 0}));
}

}  // namespace
