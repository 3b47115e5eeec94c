// Message logs for window-procedure tests: what a MessageSpy saw, compared
// with an expected table and printed side by side on a mismatch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/spy.h"

namespace corvane_test {

// Turns the messages a spy recorded into plain values, so that tests can compare whole sequences
// with ==. Logged picks the wanted kinds in the order seen, EXPECT_MESSAGES compares them with the
// expected list, and SideBySide lays both out when they differ. All four fields count in the
// comparison; the nesting depth that the spy also records is dropped.
struct Msg {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Msg&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{" << m.hwnd << ", " << platform::message_name(m.message) << ", " << m.wParam
              << ", " << m.lParam << "}";
}

// The spied messages of the given kinds (all when `kinds` is empty).
inline std::vector<Msg> Logged(const platform::MessageSpy& spy,
                               const std::vector<UINT>& kinds = {}) {
    std::vector<Msg> result;
    for (const platform::SpiedMessage& m : spy.messages())
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), m.message) != kinds.end())
            result.push_back({m.hwnd, m.message, m.wParam, m.lParam});
    return result;
}

inline std::string SideBySide(const std::vector<Msg>& expected, const std::vector<Msg>& actual) {
    std::ostringstream out;
    // Runs to the end of the longer list, so two messages expected and three received give three
    // rows, the last with "(nothing)" as expected.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        out << "  expected ";
        if (i < expected.size())
            out << expected[i];
        else
            out << "(nothing)";
        out << "   got ";
        if (i < actual.size())
            out << actual[i];
        else
            out << "(nothing)";
        out << "\n";
    }
    return out.str();
}

// Copies both arguments first, because each is used twice and should be evaluated once. A braced
// list as an argument needs parentheses around it, or the preprocessor splits it at its commas.
#define EXPECT_MESSAGES(expected, actual)                                              \
    do {                                                                               \
        const std::vector<corvane_test::Msg> expected_ = expected;                     \
        const std::vector<corvane_test::Msg> actual_ = actual;                         \
        EXPECT_EQ(expected_, actual_) << corvane_test::SideBySide(expected_, actual_); \
    } while (0)

}  // namespace corvane_test
