#include "update/policy/stored_value.h"

#include <string>

namespace kestrava {

std::optional<std::uint32_t> StoredDword(const StoredValue& value) {
    if (!value.bPresent || value.dwType != kRegDword || value.data.size() != 4) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value.data[0]) | static_cast<std::uint32_t>(value.data[1]) << 8 |
           static_cast<std::uint32_t>(value.data[2]) << 16 | static_cast<std::uint32_t>(value.data[3]) << 24;
}

StoredValue DwordStoredValue(std::uint32_t number) {
    StoredValue value;
    value.bPresent = true;
    value.dwType = kRegDword;
    value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return value;
}

StoredValue StringStoredValue(const char* ascii) {
    StoredValue value;
    value.bPresent = true;
    value.dwType = kRegSz;
    for (const char* c = ascii;; ++c) {
        value.data.push_back(static_cast<std::uint8_t>(*c));
        value.data.push_back(0);
        if (*c == '\0') {
            return value;
        }
    }
}

std::optional<std::string> StoredAsciiString(const StoredValue& value) {
    if (!value.bPresent || value.dwType != kRegSz) {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const unsigned unit = value.data[i] | value.data[i + 1] << 8;
        if (unit == 0) {
            return text;
        }
        if (unit < 0x20 || unit >= 0x7F) {
            return std::nullopt;
        }
        text += static_cast<char>(unit);
    }
    return text;  // stored without its terminator
}

bool SameStoredValue(const StoredValue& a, const StoredValue& b) {
    return a.bPresent == b.bPresent && (!a.bPresent || (a.dwType == b.dwType && a.data == b.data));
}

}  // namespace kestrava
