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

// The decimal digits of a number, in one copy for the whole program:
// std::to_string makes a string of its own for each and brings a
// conversion routine (and its digit table) for each integer type.
void AppendDecimal(std::string& text, std::uint64_t value);

// The decimal digits of a number as a string of their own.
std::string DecimalText(std::uint64_t value);

template <typename... Parts>
void AppendParts(std::string& text, const Parts&... parts) {
    (AppendPart(text, parts), ...);
}

}  // namespace kestrava
