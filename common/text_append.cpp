/*
 * Converts unsigned numbers to decimal text and back, working digit by digit.
 */
#include "common/text_append.h"

namespace kestrava {

void AppendDecimal(std::string& text, std::uint64_t value) {
    // The largest 64-bit value has 20 digits; no terminator is needed because append gets a
    // length.
    char digits[20];
    std::size_t first = sizeof digits;
    // Fills from the end; the body runs once even for 0, giving "0".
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

std::optional<std::uint32_t> WholeNumber(const char* text, std::uint32_t limit) {
    std::uint32_t number = 0;
    if (*text == '\0') {
        return std::nullopt;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint32_t>(*c - '0');
        // With limit 255, "256" goes 2, 25, 256 and is refused; "007" gives 7.
        if (number > limit) {
            return std::nullopt;
        }
    }
    return number;
}

}  // namespace kestrava
