/*
 * Checks the text and the returned count of wsprintf together, since a right string with a wrong
 * count would still mislead a caller. Two tests walk tables that pair a format with a callable and
 * its expected text. The other two put a canary behind the destination to catch writes past its
 * end. Between them they cover 16-bit integers, a missing argument, cutting at an array's size and
 * the limit used when only a pointer is given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "win16.h"

namespace {

struct Case {
    const char* format;
    // Takes the array by reference, so its size of 64 is still part of the type when wsprintf is
    // called; a char* here would lose it.
    std::function<int(char (&)[64], const char*)> call;
    const char* expected;
};

TEST(Wsprintf, FormatsTheProgramUses) {
    // Plain integers are read as 16 bits: 40000 - 65536 gives -25536, and -1 under %u gives 65535.
    // Under %lu the same -1 is widened to 32 bits first, giving 4294967295.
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
    // Eight bytes hold seven characters and the terminator. The count is what was stored, not the
    // 27 characters of the full text.
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(guarded.text, "File Un");
    // The length is given because the canary has no terminator.
    EXPECT_EQ(std::string(guarded.canary, 4), "####");
}

// A width or precision past what the buffer holds gives the output the
// field would have, cut at the buffer: nothing is allocated for the rest,
// and no count wraps round to a small one.
TEST(Wsprintf, HostileWidthsAreCutAtTheBuffer) {
    struct WideCase {
        const char* format;
        std::function<int(char (&)[64], const char*)> call;
        std::string expected;
    };
    // The array leaves room for 63 characters. In the triple %63lu case the first field, 62 spaces
    // and "1", fills it, so the later fields add nothing; %64d of 42 needs 62 spaces and two
    // digits, so the 2 is lost.
    const std::vector<WideCase> cases = {
        {"%77777777777d", [](auto& b, auto f) { return wsprintf(b, f, 5); }, std::string(63, ' ')},
        {"ab%-77777777777dcd", [](auto& b, auto f) { return wsprintf(b, f, 5); }, "ab5" + std::string(60, ' ')},
        {"%077777777777d", [](auto& b, auto f) { return wsprintf(b, f, -5); }, "-" + std::string(62, '0')},
        {"%99999999999999999999999999999s|", [](auto& b, auto f) { return wsprintf(b, f, "x"); },
         std::string(63, ' ')},
        // 2^64 + 1 and 2^64: a wrapping count would read them as 1 and 0.
        {"%18446744073709551617d", [](auto& b, auto f) { return wsprintf(b, f, 42); }, std::string(63, ' ')},
        {"%.18446744073709551616s!", [](auto& b, auto f) { return wsprintf(b, f, "abc"); }, "abc!"},
        {"%.99999999999999999999s|%3d", [](auto& b, auto f) { return wsprintf(b, f, "take1.voc", 7); },
         "take1.voc|  7"},
        {"%63lu%63lu%63lu", [](auto& b, auto f) { return wsprintf(b, f, 1L, 2L, 3L); }, std::string(62, ' ') + "1"},
        // Just past the buffer and just inside: cut where the full text would be.
        {"%64d", [](auto& b, auto f) { return wsprintf(b, f, 42); }, std::string(62, ' ') + "4"},
        {"%63d", [](auto& b, auto f) { return wsprintf(b, f, 42); }, std::string(61, ' ') + "42"},
        {"%-63c", [](auto& b, auto f) { return wsprintf(b, f, 'z'); }, "z" + std::string(62, ' ')},
    };
    for (const auto& c : cases) {
        char buffer[64];
        int n = c.call(buffer, c.format);
        EXPECT_EQ(std::string(buffer), c.expected) << "format " << c.format;
        EXPECT_EQ(n, static_cast<int>(c.expected.size())) << "format " << c.format;
    }
}

TEST(Wsprintf, WithoutAnArrayTheOutputStopsAt1024Characters) {
    // The text is longer than 1024, so a write just past the limit lands inside it and shows at
    // index 1024.
    struct {
        char text[1100];
        char canary[4];
    } guarded;
    // Filled once before the loop, so a stray write by one format stays visible in the later
    // passes.
    std::memset(&guarded, '#', sizeof guarded);
    // Going through a pointer hides the array's size from wsprintf.
    char* destination = guarded.text;
    for (const char* format : {"%77777777777d", "%-77777777777d", "%.77777777777s%077777777777d"}) {
        int n = wsprintf(destination, format, "x", 9);
        EXPECT_EQ(n, 1023) << format;
        EXPECT_EQ(guarded.text[1023], 0) << format;
        EXPECT_EQ(guarded.text[1024], '#') << format;
    }
    EXPECT_EQ(std::string(guarded.canary, 4), "####");
}

}  // namespace
