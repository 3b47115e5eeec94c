// wsprintf's formatter.  Bounded by the buffer's capacity, always
// zero-terminated.

#include "win16/wsprintf.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace win16_detail {

int format(char* buffer, std::size_t capacity, const char* fmt, const FormatArg* args, std::size_t count) {
    if (capacity == 0) return 0;
    std::string out;
    std::size_t next = 0;
    auto take = [&]() -> FormatArg { return next < count ? args[next++] : FormatArg{}; };
    for (const char* p = fmt; *p; ++p) {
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
        for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? left : zero) = true;
        std::size_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p) width = width * 10 + static_cast<std::size_t>(*p - '0');
        std::size_t precision = SIZE_MAX;
        if (*p == '.') {
            precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p) precision = precision * 10 + static_cast<std::size_t>(*p - '0');
        }
        bool is_long = false;
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        if (!*p) break;
        std::string field;
        FormatArg arg;
        switch (*p) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X': {
                arg = take();
                std::int64_t value = arg.number;
                bool is_signed = *p == 'd' || *p == 'i';
                if (is_long) value = is_signed ? std::int64_t{static_cast<std::int32_t>(value)}
                                               : std::int64_t{static_cast<std::uint32_t>(value)};
                else value = is_signed ? std::int64_t{static_cast<std::int16_t>(value)}
                                       : std::int64_t{static_cast<std::uint16_t>(value)};
                bool negative = value < 0;
                std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
                unsigned base = (*p == 'x' || *p == 'X') ? 16 : 10;
                const char* digits = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                do {
                    field.insert(field.begin(), digits[magnitude % base]);
                    magnitude /= base;
                } while (magnitude);
                if (zero && !left)
                    while (field.size() + (negative ? 1 : 0) < width) field.insert(field.begin(), '0');
                if (negative) field.insert(field.begin(), '-');
                break;
            }
            case 'c':
                arg = take();
                field = std::string(1, static_cast<char>(arg.number));
                break;
            case 's': {
                arg = take();
                const char* text = arg.is_string && arg.text ? arg.text : "(null)";
                std::size_t length = precision == SIZE_MAX ? std::strlen(text) : strnlen(text, precision);
                field.assign(text, length);
                break;
            }
            default: field = std::string(1, *p); break;
        }
        if (field.size() < width) {
            std::string pad(width - field.size(), ' ');
            field = left ? field + pad : pad + field;
        }
        out += field;
    }
    std::size_t n = out.size() < capacity ? out.size() : capacity - 1;
    std::memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

}  // namespace win16_detail
