/*
 * Decodes a stored number from its raw bytes.
 */
#include "update/policy/stored_value.h"

namespace kestrava {

std::optional<std::uint32_t> StoredDword(const StoredValue& value) {
    if (!value.bPresent || value.dwType != kRegDword || value.data.size() != 4) {
        return std::nullopt;
    }
    // Lowest byte first, whatever the host's byte order: 01 02 00 00 gives 0x0201, or 513.
    return static_cast<std::uint32_t>(value.data[0]) | static_cast<std::uint32_t>(value.data[1]) << 8 |
           static_cast<std::uint32_t>(value.data[2]) << 16 | static_cast<std::uint32_t>(value.data[3]) << 24;
}

}  // namespace kestrava
