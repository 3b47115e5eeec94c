// wsprintf: the formats the program uses, with Windows 3.0's widths: %d,
// %i, %u, %x and %X take 16-bit values, %ld, %li, %lu and %lx 32-bit ones,
// %c a character and %s a string; flags '-' and '0', a width, and a
// precision for strings.  The arguments are typed, so a mismatch cannot
// read past them, and the output never passes the buffer: its array size
// when the buffer is an array, else the 1,024 characters Windows allowed.
#pragma once

#include <cstddef>
#include <type_traits>

namespace win16_detail {

struct FormatArg {
    bool is_string = false;
    long long number = 0;
    const char* text = nullptr;
};

template <class T>
FormatArg format_arg(const T& value) {
    if constexpr (std::is_convertible_v<const T&, const char*>) {
        return FormatArg{true, 0, static_cast<const char*>(value)};
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "wsprintf takes numbers and strings");
        return FormatArg{false, static_cast<long long>(value), nullptr};
    }
}

int format(char* buffer, std::size_t capacity, const char* format, const FormatArg* args, std::size_t count);

}  // namespace win16_detail

// Returns the number of characters stored, not counting the final zero.
template <class Buffer, class... Args>
int wsprintf(Buffer&& buffer, const char* format, const Args&... args) {
    const win16_detail::FormatArg list[sizeof...(Args) + 1] = {win16_detail::format_arg(args)..., {}};
    if constexpr (std::is_array_v<std::remove_reference_t<Buffer>>) {
        return win16_detail::format(buffer, std::extent_v<std::remove_reference_t<Buffer>>, format, list,
                                    sizeof...(Args));
    } else {
        return win16_detail::format(buffer, 1024, format, list, sizeof...(Args));
    }
}
