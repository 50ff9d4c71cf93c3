#include "common/text_append.h"

namespace kestrava {

void AppendDecimal(std::string& text, std::uint64_t value) {
    char digits[20];
    std::size_t first = sizeof digits;
    do {
        digits[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    text.append(digits + first, sizeof digits - first);
}

std::string DecimalText(std::uint64_t value) {
    std::string text;
    AppendDecimal(text, value);
    return text;
}

}  // namespace kestrava
