// The lines of a static control's text: where its line breaks and, for
// the wrapping styles, the control's width break it, as Windows' static
// controls lay their text out.  A pure function of the text, the width
// and the host's measure, so both hosts show the same lines.

#include <cstddef>

#include "platform/controls/static_text.h"

namespace platform {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

// The end of the UTF-8 character that starts at `at`.
std::size_t next_char(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && is_space(text[end - 1])) --end;
    return text.substr(0, end);
}

// One paragraph (a text without line breaks) wrapped to `width`.
void wrap_paragraph(std::string_view paragraph, int width, const TextMeasure& measure,
                    std::vector<std::string>& lines) {
    std::size_t start = 0;
    bool first = true;
    while (first || start < paragraph.size()) {
        first = false;
        const std::string_view rest = paragraph.substr(start);
        // The longest run of whole words that fits: a break may come after
        // any run of spaces, and at the paragraph's end.
        std::size_t taken = 0;
        for (std::size_t i = 0; i <= rest.size(); ++i) {
            const bool word_ends = i == rest.size() || (is_space(rest[i]) && i > 0 && !is_space(rest[i - 1]));
            if (!word_ends) continue;
            if (measure(trim_end(rest.substr(0, i))) > width) break;
            taken = i;
        }
        if (taken == 0 && !trim_end(rest).empty()) {
            // A word wider than the line: as many of its characters as fit,
            // at least one.
            std::size_t end = next_char(rest, 0);
            while (end < rest.size() && !is_space(rest[end])) {
                const std::size_t further = next_char(rest, end);
                if (measure(rest.substr(0, further)) > width) break;
                end = further;
            }
            taken = end;
        }
        lines.emplace_back(trim_end(rest.substr(0, taken)));
        start += taken;
        // The spaces at a break belong to neither line.
        while (start < paragraph.size() && is_space(paragraph[start])) ++start;
    }
}

}  // namespace

std::vector<std::string> static_text_lines(std::string_view text, TextWrap wrap, int width,
                                           const TextMeasure& measure) {
    std::vector<std::string> lines;
    if (wrap == TextWrap::SingleLine) {
        std::string line;
        for (char c : text)
            if (c != '\r' && c != '\n') line += c;
        lines.push_back(std::move(line));
        return lines;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string_view paragraph = text.substr(start, end - start);
        if (wrap == TextWrap::Words && width > 0)
            wrap_paragraph(paragraph, width, measure, lines);
        else
            lines.emplace_back(paragraph);
        if (end == text.size()) break;
        // "\r\n" is one break.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace platform
