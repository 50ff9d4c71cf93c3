// One registry value exactly as stored: absent, or its type and its bytes.
// What the policy's reads, writes and undo carry, and what a report shows.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// What a write of that number or text stores: a REG_DWORD of 4 bytes, a
// REG_SZ in UTF-16 with its terminator (as the wide registry calls store
// it).
StoredValue DwordStoredValue(std::uint32_t number);
StoredValue StringStoredValue(const char* ascii);

// The text of a REG_SZ up to its terminator, when every character is
// printable ASCII; nullopt for another type or any other character.
std::optional<std::string> StoredAsciiString(const StoredValue& value);

// The same presence, type and bytes.
bool SameStoredValue(const StoredValue& a, const StoredValue& b);

}  // namespace kestrava
