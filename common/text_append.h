// Text put together piece by piece in place. A chain such as
// "a" + b + "c" builds and frees a temporary string at every step, and
// in the shipped build that code is repeated at each use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The number that text of decimal digits only names, when it is at most
// limit; nullopt for anything else (empty, a sign, a space, too large).
std::optional<std::uint32_t> WholeNumber(const char* text, std::uint32_t limit);

template <typename... Parts>
void AppendParts(std::string& text, const Parts&... parts) {
    (AppendPart(text, parts), ...);
}

}  // namespace kestrava
