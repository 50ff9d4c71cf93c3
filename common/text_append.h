// Text put together piece by piece in place. A chain such as
// "a" + b + "c" builds and frees a temporary string at every step, and
// in the shipped build that code is repeated at each use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrava {

inline void AppendPart(std::string& text, const char* part) {
    text += part;
}

inline void AppendPart(std::string& text, const std::string& part) {
    text += part;
}

// The decimal digits of a number: std::to_string makes a string of its own
// for each, and for 64 bits brings a second conversion routine.
inline void AppendDecimal(std::string& text, std::uint64_t value) {
    char digits[20];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n != 0) {
        text += digits[--n];
    }
}

template <typename... Parts>
void AppendParts(std::string& text, const Parts&... parts) {
    (AppendPart(text, parts), ...);
}

}  // namespace kestrava
