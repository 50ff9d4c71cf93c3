/*
 * Converts single characters by number alone, with no code page or locale.
 */
#include "common/ascii_text.h"

namespace kestrava {

std::u16string WidenAscii(std::string_view text) {
    std::u16string wide(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Through unsigned char, so a signed 0xE9 widens to 0x00E9, not 0xFFE9.
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    return wide;
}

void AppendUnicodeEscape(std::string& text, char16_t unit) {
    text += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += "0123456789abcdef"[(unit >> shift) & 0xF];
    }
}

}  // namespace kestrava
