// One registry value exactly as stored: absent, or its type and its bytes.
// What the policy's reads, writes and undo carry, and what a report shows.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/fact_text.h"

namespace kestrava {

// One stored value: absent, or its type and its bytes exactly as stored.
struct StoredValue {
    bool bPresent = false;
    std::uint32_t dwType = kRegNone;
    std::vector<std::uint8_t> data;
};

// The number of a REG_DWORD of 4 bytes; nullopt for anything else.
std::optional<std::uint32_t> StoredDword(const StoredValue& value);

}  // namespace kestrava
