// What a Group Policy registry file (Registry.pol) sets in the Automatic
// Updates policy key and, beside it, the bounded controls' values. The file is a header ("PReg", version 1) and records
// [key;value;type;size;data] in UTF-16LE, applied in order: a later record
// overrides an earlier one. Portable: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "update/controls/update_controls.h"

namespace kestrava {

// Larger files are not read: Group Policy's own files stay far below this.
inline constexpr std::size_t kMaxRegistryPolSize = 8u * 1024u * 1024u;

enum class PolEntryState : std::uint8_t {
    NotSet,   // the file says nothing about the value
    Set,      // the file writes it (dwType, data below)
    Deleted,  // "**Del.<name>", "**DelVals." or "**DeleteValues" remove it
};

struct PolEntry {
    PolEntry() = default;
    PolEntry(PolEntryState entryState, std::uint32_t type = 0, std::uint32_t number = 0, bool bIsNumber = false)
        : state(entryState), dwType(type), dwNumber(number), bNumber(bIsNumber) {}

    PolEntryState state = PolEntryState::NotSet;
    std::uint32_t dwType = 0;
    std::uint32_t dwNumber = 0;  // when Set as a REG_DWORD of 4 bytes
    bool bNumber = false;
    // When Set as a REG_SZ of printable ASCII (kept for the controls only,
    // whose dates and release names are compared as text).
    bool bText = false;
    std::string text;
};

enum class PolFileProblem : std::uint8_t {
    None,
    NotPolicyFile,  // no "PReg" version 1 header
    Damaged,        // a record runs past the end or is not closed
    TooLarge,       // more than kMaxRegistryPolSize
};

struct PolFileSettings {
    PolFileProblem problem = PolFileProblem::None;
    // In the order of kPolicyValueNames; all NotSet when the file has a problem.
    std::array<PolEntry, 3> values;
    // The controls' key, in the order of kControlValueNames; the same.
    std::array<PolEntry, kControlValueCount> controls;
};

// Reads data[0..size) and never past it; a file with any fault is not
// half-believed: it has a problem and no values.
PolFileSettings ReadPolicyFileSettings(const std::uint8_t* data, std::size_t size);

// "is not a Group Policy registry file", ...; nullptr for None.
const char* PolFileProblemText(PolFileProblem problem);

}  // namespace kestrava
