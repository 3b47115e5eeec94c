// A dialog template compared with the one it must be: its style, place,
// size and caption, then each control in order with its identifier,
// class, text, rectangle and style.  A failure names the control.
#pragma once

#include <gtest/gtest.h>

#include <win16.h>

namespace corvane_test {

inline void ExpectDialogTemplate(const DLGTEMPLATE& actual, const DLGTEMPLATE& expected) {
    SCOPED_TRACE(testing::Message() << "the dialog \"" << expected.caption << "\"");
    EXPECT_EQ(actual.style, expected.style)
        << std::hex << "0x" << actual.style << " where 0x" << expected.style << " is due";
    EXPECT_STREQ(actual.caption, expected.caption);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    ASSERT_EQ(actual.itemCount, expected.itemCount);
    for (UINT i = 0; i < expected.itemCount; ++i) {
        const DLGITEMTEMPLATE& item = actual.items[i];
        const DLGITEMTEMPLATE& want = expected.items[i];
        SCOPED_TRACE(testing::Message() << "control " << i << " '" << want.text << "'");
        EXPECT_EQ(item.id, want.id);
        EXPECT_STREQ(item.className, want.className);
        EXPECT_STREQ(item.text, want.text);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style)
            << std::hex << "0x" << item.style << " where 0x" << want.style << " is due";
    }
}

}  // namespace corvane_test
