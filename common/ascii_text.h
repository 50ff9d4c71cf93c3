// ASCII text next to UTF-16: the one widening of ASCII into UTF-16, and the
// one \uXXXX escape of a UTF-16 unit shown in ASCII (logs shown as text,
// JSON strings). Portable: no Windows header.
#pragma once

#include <string>
#include <string_view>

namespace kestrava {

// Each char as the UTF-16 unit of the same number (ASCII stays itself).
std::u16string WidenAscii(std::string_view text);

// An ASCII capital as its small letter; every other unit as it is.
constexpr char16_t LowerAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// "\u00e9" for 0xE9: a backslash, 'u' and four lowercase hex digits.
void AppendUnicodeEscape(std::string& text, char16_t unit);

}  // namespace kestrava
