/*
 * Turns the bytes of a Registry.pol into entries for two registry keys, the policy's and the
 * controls'. ReadPolicyFileSettings checks size and header, then takes one record at a time:
 * ReadRecord cuts it out through a Reader, and ApplyRecord is run on it once for each key,
 * ignoring it where the path differs. Records must be applied in file order, since a later one
 * replaces what an earlier one left. Keys, names and data are views into the caller's buffer; only
 * numbers and copied text reach the result.
 */
#include "update/sources/registry_pol.h"

#include <cstring>

#include "common/ascii_text.h"
#include "update/policy/auto_update_policy.h"

namespace kestrava {

namespace {

constexpr std::uint32_t kRegDwordType = 4;
constexpr std::uint32_t kPolSignature = 0x67655250;  // "PReg"
constexpr std::uint32_t kPolVersion = 1;
constexpr char kDel[] = "**del.";
constexpr char kDelVals[] = "**delvals";

// UTF-16LE text inside the file: count units from p.
struct Utf16Text {
    const std::uint8_t* p = nullptr;
    std::size_t count = 0;

    // Built from two bytes rather than read as a char16_t, because a record after data of odd
    // length starts at an odd offset. The caller keeps i below count.
    char16_t At(std::size_t i) const { return static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8); }
};

// Windows compares key paths, value names and the "**" prefixes without
// regard to case; the names compared here are ASCII.
bool StartsWithIgnoringCase(const Utf16Text& text, std::size_t from, const char* ascii, std::size_t length) {
    // Testing from first keeps the subtraction from wrapping below zero, so a short text is
    // refused before At reads anything.
    if (from > text.count || text.count - from < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto expected = static_cast<char16_t>(static_cast<unsigned char>(ascii[i]));
        if (LowerAscii(text.At(from + i)) != LowerAscii(expected)) {
            return false;
        }
    }
    return true;
}

bool EqualsIgnoringCase(const Utf16Text& text, std::size_t from, const char* ascii) {
    const std::size_t length = std::strlen(ascii);
    return from <= text.count && text.count - from == length && StartsWithIgnoringCase(text, from, ascii, length);
}

// One key the file is read for: its path, its value names, and where their
// entries go (in the order of the names).
struct KeyOfInterest {
    // names and entries run in parallel and both hold at least count elements: an index found by
    // ValueIndex in one is used in the other.
    const char* path;
    const char* const* names;
    PolEntry* entries;
    std::size_t count;
};

// The index in the key's names of the name text[from..), or -1.
int ValueIndex(const KeyOfInterest& key, const Utf16Text& text, std::size_t from) {
    for (std::size_t i = 0; i < key.count; ++i) {
        if (EqualsIgnoringCase(text, from, key.names[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A cursor over the file that keeps m_pos at or below m_size, so m_size - m_pos never wraps. A
// read that fails leaves m_pos where it was.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_pos == m_size; }

    bool Dword(std::uint32_t& value) {
        if (m_size - m_pos < 4) {
            return false;
        }
        const std::uint8_t* p = m_data + m_pos;
        value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        m_pos += 4;
        return true;
    }

    bool Char(char16_t wanted) {
        if (m_size - m_pos < 2 || static_cast<char16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8) != wanted) {
            return false;
        }
        m_pos += 2;
        return true;
    }

    // A zero-terminated string; the terminator is read but not counted.
    bool String(Utf16Text& text) {
        text.p = m_data + m_pos;
        text.count = 0;
        for (std::size_t at = m_pos; m_size - at >= 2; at += 2) {
            if (m_data[at] == 0 && m_data[at + 1] == 0) {
                m_pos = at + 2;
                return true;
            }
            ++text.count;
        }
        return false;
    }

    bool Bytes(std::size_t count, const std::uint8_t*& bytes) {
        // Compares with what is left instead of adding to m_pos, so a huge size field, say
        // 0xFFFFFFFF, fails here and cannot wrap.
        if (m_size - m_pos < count) {
            return false;
        }
        bytes = m_data + m_pos;
        m_pos += count;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

struct Record {
    Utf16Text key;
    Utf16Text value;
    std::uint32_t dwType = 0;
    std::uint32_t dwSize = 0;
    const std::uint8_t* data = nullptr;
};

// The && chain reads the fields strictly left to right and stops at the first that does not fit.
// Data is taken by its size, so a ';' or ']' inside it does not end the record.
bool ReadRecord(Reader& reader, Record& record) {
    return reader.Char(u'[') && reader.String(record.key) && reader.Char(u';') && reader.String(record.value) &&
           reader.Char(u';') && reader.Dword(record.dwType) && reader.Char(u';') && reader.Dword(record.dwSize) &&
           reader.Char(u';') && reader.Bytes(record.dwSize, record.data) && reader.Char(u']');
}

void ApplyDeleteValuesList(const Record& record, const KeyOfInterest& key) {
    // "name;name;...": UTF-16LE up to the data's end or its terminator.
    Utf16Text list{record.data, record.dwSize / 2};
    std::size_t start = 0;
    // i runs one past the last unit so that a final name without a separator is handled too: for
    // "A;B", i = 1 gives "A" and i = 3, the count, gives "B".
    for (std::size_t i = 0; i <= list.count; ++i) {
        if (i == list.count || list.At(i) == u';' || list.At(i) == u'\0') {
            Utf16Text name{list.p + 2 * start, i - start};
            const int index = ValueIndex(key, name, 0);
            if (index >= 0) {
                key.entries[index] = PolEntry{PolEntryState::Deleted, 0, 0, false};
            }
            if (i < list.count && list.At(i) == u'\0') {
                return;
            }
            start = i + 1;
        }
    }
}

// The text of a REG_SZ record when it is printable ASCII.
bool AsciiText(const Record& record, std::string& text) {
    // Without a terminator the text ends with the data. On false, text keeps the characters before
    // the refused one, so bText has to be looked at first.
    const std::size_t units = record.dwSize / 2;
    text.clear();
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned unit = record.data[2 * i] | record.data[2 * i + 1] << 8;
        if (unit == 0) {
            return true;
        }
        if (unit < 0x20 || unit >= 0x7F) {
            return false;
        }
        text += static_cast<char>(unit);
    }
    return true;
}

void ApplyRecord(const Record& record, const KeyOfInterest& key, bool bKeepText) {
    if (!EqualsIgnoringCase(record.key, 0, key.path)) {
        return;
    }
    const Utf16Text& name = record.value;
    // The dot in kDel keeps the three delete forms apart: "**delvals" and "**deletevalues" have a
    // letter where "**del." has its dot.
    if (StartsWithIgnoringCase(name, 0, kDelVals, sizeof kDelVals - 1)) {
        for (std::size_t i = 0; i < key.count; ++i) {
            key.entries[i] = PolEntry{PolEntryState::Deleted, 0, 0, false};
        }
        return;
    }
    if (StartsWithIgnoringCase(name, 0, kDel, sizeof kDel - 1)) {
        const int index = ValueIndex(key, name, sizeof kDel - 1);
        if (index >= 0) {
            key.entries[index] = PolEntry{PolEntryState::Deleted, 0, 0, false};
        }
        return;
    }
    if (EqualsIgnoringCase(name, 0, "**deletevalues")) {
        ApplyDeleteValuesList(record, key);
        return;
    }
    // Other "**" forms ("**soft." sets a value only where it is absent,
    // "**SecureKey" guards the key) never put a value back over ours.
    const int index = ValueIndex(key, name, 0);
    if (index < 0) {
        return;
    }
    // An entry of another type or size still counts as Set, with bNumber false and dwNumber 0.
    PolEntry entry{PolEntryState::Set, record.dwType, 0, false};
    if (record.dwType == kRegDwordType && record.dwSize == 4) {
        const std::uint8_t* p = record.data;
        entry.dwNumber = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        entry.bNumber = true;
    } else if (bKeepText && record.dwType == kRegSz) {
        entry.bText = AsciiText(record, entry.text);
    }
    key.entries[index] = std::move(entry);
}

}  // namespace

PolFileSettings ReadPolicyFileSettings(const std::uint8_t* data, std::size_t size) {
    PolFileSettings settings;
    if (size > kMaxRegistryPolSize) {
        settings.problem = PolFileProblem::TooLarge;
        return settings;
    }
    Reader reader(data, size);
    std::uint32_t signature = 0;
    std::uint32_t version = 0;
    // A file shorter than the 8 header bytes, an empty one included, ends here; one with the
    // header alone has no problem and no values set.
    if (!reader.Dword(signature) || !reader.Dword(version) || signature != kPolSignature || version != kPolVersion) {
        settings.problem = PolFileProblem::NotPolicyFile;
        return settings;
    }
    while (!reader.AtEnd()) {
        Record record;
        if (!ReadRecord(reader, record)) {
            settings.problem = PolFileProblem::Damaged;
            // Earlier records may have filled entries already; they are wiped so that a damaged
            // file yields nothing.
            settings.values = {};
            settings.controls = {};
            return settings;
        }
        ApplyRecord(record, {kPolicyKeyPath, kPolicyValueNames.data(), settings.values.data(), settings.values.size()},
                    false);
        ApplyRecord(record,
                    {kControlsKeyPath, kControlValueNames.data(), settings.controls.data(), settings.controls.size()},
                    true);
    }
    return settings;
}

const char* PolFileProblemText(PolFileProblem problem) {
    switch (problem) {
    case PolFileProblem::None: return nullptr;
    case PolFileProblem::NotPolicyFile: return "it is not a Group Policy registry file (no PReg version 1 header)";
    case PolFileProblem::Damaged: return "it is damaged or cut short";
    // The 8 MB is written out by hand and has to follow kMaxRegistryPolSize.
    case PolFileProblem::TooLarge: return "it is larger than 8 MB";
    }
    return nullptr;
}

}  // namespace kestrava
