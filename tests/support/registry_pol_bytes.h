// Group Policy registry files (Registry.pol) as bytes, the way Windows
// writes them: the "PReg" version 1 header, then [key;value;type;size;data]
// records in UTF-16LE. Header only and portable, for native and Wine tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrava::test {

inline constexpr char kAuPolicyKey[] = "Software\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";

struct PolRecord {
    std::string key;
    std::string value;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

inline void AppendUtf16(std::vector<std::uint8_t>& bytes, const std::string& ascii) {
    for (const char c : ascii) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
}

inline void AppendDword(std::vector<std::uint8_t>& bytes, std::uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(number >> shift));
    }
}

// REG_DWORD data.
inline std::vector<std::uint8_t> PolDword(std::uint32_t number) {
    std::vector<std::uint8_t> data;
    AppendDword(data, number);
    return data;
}

// REG_SZ data: UTF-16LE with its terminator.
inline std::vector<std::uint8_t> PolText(const std::string& ascii) {
    std::vector<std::uint8_t> data;
    AppendUtf16(data, ascii);
    data.push_back(0);
    data.push_back(0);
    return data;
}

inline std::vector<std::uint8_t> RegistryPolBytes(std::initializer_list<PolRecord> records) {
    std::vector<std::uint8_t> bytes = {'P', 'R', 'e', 'g', 1, 0, 0, 0};
    for (const PolRecord& record : records) {
        AppendUtf16(bytes, "[");
        AppendUtf16(bytes, record.key);
        AppendUtf16(bytes, std::string(1, '\0') + ";");
        AppendUtf16(bytes, record.value);
        AppendUtf16(bytes, std::string(1, '\0') + ";");
        AppendDword(bytes, record.type);
        AppendUtf16(bytes, ";");
        AppendDword(bytes, static_cast<std::uint32_t>(record.data.size()));
        AppendUtf16(bytes, ";");
        bytes.insert(bytes.end(), record.data.begin(), record.data.end());
        AppendUtf16(bytes, "]");
    }
    return bytes;
}

// A record setting one of the AU values as REG_DWORD.
inline PolRecord AuDword(const std::string& value, std::uint32_t number) {
    return {kAuPolicyKey, value, 4, PolDword(number)};
}

// A deletion form ("**Del.AUOptions", "**DelVals."), as Windows writes it:
// REG_SZ holding one blank.
inline PolRecord AuDeletion(const std::string& value) {
    return {kAuPolicyKey, value, 1, PolText(" ")};
}

}  // namespace kestrava::test
