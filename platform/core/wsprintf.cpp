// wsprintf's formatter.  Bounded by the buffer's capacity, always
// zero-terminated.

#include "win16/wsprintf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace win16_detail {
namespace {

// Reads a width or precision.  It saturates rather than wrapping round to a
// small number; how much of it is ever made is bounded by the buffer.
std::size_t parse_count(const char*& p) {
    // Low enough that one more step cannot overflow: ten times this plus 9 still fits in size_t.
    constexpr std::size_t kMost = SIZE_MAX / 16;
    std::size_t value = 0;
    // Without digits the result is 0 and `p` stays put, so "%d" has width 0 and "%.s" precision 0.
    // Otherwise `p` ends on the first character after the number.
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + static_cast<std::size_t>(*p - '0'), kMost);
    return value;
}

}  // namespace

// Builds the text in `out`, then copies it with a terminator. The result is the length kept, not
// the length the full text would have had.
int format(char* buffer, std::size_t capacity, const char* fmt, const FormatArg* args, std::size_t count) {
    // Not even the terminator fits, so the buffer is not touched.
    if (capacity == 0) return 0;
    // Nothing past capacity - 1 characters is kept, so nothing past them is
    // made: a field of "%77777777777d" costs no more than the room left.
    const std::size_t limit = capacity - 1;
    std::string out;
    // `put` and `fill` both rely on out.size() never passing `limit` and both keep it so;
    // otherwise the subtraction would wrap to a huge room.
    auto put = [&](std::string_view text) { out.append(text.substr(0, limit - out.size())); };
    auto fill = [&](char c, std::size_t n) { out.append(std::min(n, limit - out.size()), c); };
    std::size_t next = 0;
    // A format with more fields than arguments gets default ones instead of reading past the
    // array.
    auto take = [&]() -> FormatArg { return next < count ? args[next++] : FormatArg{}; };
    for (const char* p = fmt; *p && out.size() < limit; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        bool left = false, zero = false;
        // A leading 0 is taken as a flag before the width is read, so "%05d" means zero padding
        // and width 5. The flags may come in either order or repeat.
        for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? left : zero) = true;
        const std::size_t width = parse_count(p);
        // Stands for "no precision given", which differs from a precision of 0. The %s case is the
        // one that reads it.
        std::size_t precision = SIZE_MAX;
        if (*p == '.') precision = parse_count(++p);
        bool is_long = false;
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        // The format ended inside a field, as in "50%". Leaving here keeps the loop's ++p from
        // stepping past the terminator.
        if (!*p) break;
        // A field is a sign, zeros and a body, padded with spaces to the width.
        std::string_view sign, body;
        std::size_t zeros = 0;
        // These two outlive the switch because `body` may point into them until it is put out
        // below.
        char digits_made[24];
        char single = 0;
        switch (*p) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X': {
                std::int64_t value = take().number;
                bool is_signed = *p == 'd' || *p == 'i';
                // A plain number is 16 bits wide as in Win16, and `l` makes it 32: 65535 prints as
                // -1 with %d, but as 65535 with %u or %ld.
                if (is_long) value = is_signed ? std::int64_t{static_cast<std::int32_t>(value)}
                                               : std::int64_t{static_cast<std::uint32_t>(value)};
                else value = is_signed ? std::int64_t{static_cast<std::int16_t>(value)}
                                       : std::int64_t{static_cast<std::uint16_t>(value)};
                bool negative = value < 0;
                // Negating in 64 bits keeps -2147483648 in range.
                std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
                unsigned base = (*p == 'x' || *p == 'X') ? 16 : 10;
                const char* digits = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                char* end = digits_made + sizeof digits_made;
                char* first = end;
                // Digits are made from the last to the first, filling the array from its end. The
                // test comes after the step so that 0 still gives one digit.
                do {
                    *--first = digits[magnitude % base];
                    magnitude /= base;
                } while (magnitude);
                body = std::string_view(first, static_cast<std::size_t>(end - first));
                if (negative) sign = "-";
                // The sign counts towards the width: "%05d" of -42 needs 5 - 1 - 2 = 2 zeros and
                // gives "-0042". A left-aligned field gets spaces instead.
                if (zero && !left && sign.size() + body.size() < width) zeros = width - sign.size() - body.size();
                break;
            }
            case 'c':
                single = static_cast<char>(take().number);
                body = std::string_view(&single, 1);
                break;
            case 's': {
                FormatArg arg = take();
                // An argument that is not a string is never used as a pointer; it prints "(null)",
                // as a null string does.
                const char* text = arg.is_string && arg.text ? arg.text : "(null)";
                // With a precision the text is read no further than that, so it need not be
                // terminated within it: "%.3s" of "Hello" gives "Hel".
                body = std::string_view(text, precision == SIZE_MAX ? std::strlen(text) : strnlen(text, precision));
                break;
            }
            // An unknown letter prints itself and takes no argument, so the fields after it keep
            // theirs.
            default:
                single = *p;
                body = std::string_view(&single, 1);
                break;
        }
        // For "%-5d" of 42 the length is 2 and the pad 3, put after the body; without the minus it
        // goes before the sign.
        const std::size_t length = sign.size() + zeros + body.size();
        const std::size_t pad = width > length ? width - length : 0;
        if (!left) fill(' ', pad);
        put(sign);
        fill('0', zeros);
        put(body);
        if (left) fill(' ', pad);
    }
    const std::size_t n = std::min(out.size(), limit);
    std::memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

}  // namespace win16_detail
