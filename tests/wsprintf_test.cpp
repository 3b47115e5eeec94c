#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "win16.h"

namespace {

struct Case {
    const char* format;
    std::function<int(char (&)[64], const char*)> call;
    const char* expected;
};

TEST(Wsprintf, FormatsTheProgramUses) {
    const std::vector<Case> cases = {
        {"Error opening file %s", [](auto& b, auto f) { return wsprintf(b, f, "take1.voc"); },
         "Error opening file take1.voc"},
        {"%u.%u", [](auto& b, auto f) { return wsprintf(b, f, HIBYTE(0x0302), LOBYTE(0x0302)); }, "3.2"},
        {"%li", [](auto& b, auto f) { return wsprintf(b, f, LONG{1000000}); }, "1000000"},
        {"%ld", [](auto& b, auto f) { return wsprintf(b, f, LONG{-3906}); }, "-3906"},
        {"%d", [](auto& b, auto f) { return wsprintf(b, f, 40000); }, "-25536"},  // 16 bits
        {"%u", [](auto& b, auto f) { return wsprintf(b, f, -1); }, "65535"},
        {"%lu", [](auto& b, auto f) { return wsprintf(b, f, -1); }, "4294967295"},
        {"%X", [](auto& b, auto f) { return wsprintf(b, f, 0x220); }, "220"},
        {"%04x|%-4d|%4s|%.3s|%c|%%", [](auto& b, auto f) { return wsprintf(b, f, 0x2a, 7, "ab", "abcdef", 'z'); },
         "002a|7   |  ab|abc|z|%"},
        {"%s and %s", [](auto& b, auto f) { return wsprintf(b, f, "one"); }, "one and (null)"},  // missing argument
    };
    for (const auto& c : cases) {
        char buffer[64];
        int n = c.call(buffer, c.format);
        EXPECT_STREQ(buffer, c.expected) << "format " << c.format;
        EXPECT_EQ(n, static_cast<int>(strlen(c.expected))) << "format " << c.format;
    }
}

TEST(Wsprintf, NeverPassesTheBuffer) {
    struct {
        char text[8];
        char canary[4];
    } guarded;
    std::memset(guarded.canary, '#', sizeof guarded.canary);
    int n = wsprintf(guarded.text, "%s", "File Untitled.VOC not saved");
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(guarded.text, "File Un");
    EXPECT_EQ(std::string(guarded.canary, 4), "####");
}

}  // namespace
