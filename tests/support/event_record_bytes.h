// Classic event log records (EVENTLOGRECORD) as bytes, laid out as the
// documentation describes them: the 56-byte header, the source and computer
// names, the user SID, the insertion strings, padding to a DWORD, and the
// length again at the end. Header only and portable, for native and Wine
// tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrava::test {

struct RecordSpec {
    std::uint32_t dwRecordNumber = 1;
    std::uint32_t dwTime = 1'796'267'640;  // 2026-12-03 03:14:00 UTC
    std::uint32_t dwEventId = 7040 | 0x40000000;
    std::uint16_t wType = 4;
    std::string source = "Service Control Manager";
    std::string computer = "HOST";
    std::vector<std::uint8_t> sid;  // none when empty
    std::vector<std::string> strings;
};

// S-1-5-18 (LocalSystem).
inline std::vector<std::uint8_t> LocalSystemSid() {
    return {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
}

inline void PutDword(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t number) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(number >> (8 * i));
    }
}

inline std::uint32_t GetDword(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline void AppendWideZ(std::vector<std::uint8_t>& bytes, const std::string& ascii) {
    for (const char c : ascii) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

// Offsets of the header fields a test may damage.
inline constexpr std::size_t kLengthAt = 0;
inline constexpr std::size_t kStringOffsetAt = 36;
inline constexpr std::size_t kSidLengthAt = 40;
inline constexpr std::size_t kSidOffsetAt = 44;

inline std::vector<std::uint8_t> RecordBytes(const RecordSpec& spec) {
    std::vector<std::uint8_t> bytes(56, 0);
    PutDword(bytes, 4, 0x654C664C);
    PutDword(bytes, 8, spec.dwRecordNumber);
    PutDword(bytes, 12, spec.dwTime);
    PutDword(bytes, 16, spec.dwTime);
    PutDword(bytes, 20, spec.dwEventId);
    bytes[24] = static_cast<std::uint8_t>(spec.wType);
    bytes[26] = static_cast<std::uint8_t>(spec.strings.size());
    AppendWideZ(bytes, spec.source);
    AppendWideZ(bytes, spec.computer);
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    PutDword(bytes, kSidLengthAt, static_cast<std::uint32_t>(spec.sid.size()));
    PutDword(bytes, kSidOffsetAt, static_cast<std::uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), spec.sid.begin(), spec.sid.end());
    PutDword(bytes, kStringOffsetAt, static_cast<std::uint32_t>(bytes.size()));
    for (const std::string& text : spec.strings) {
        AppendWideZ(bytes, text);
    }
    PutDword(bytes, 52, static_cast<std::uint32_t>(bytes.size()));  // DataOffset, no data
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    const auto cb = static_cast<std::uint32_t>(bytes.size() + 4);
    PutDword(bytes, kLengthAt, cb);
    bytes.resize(cb);
    PutDword(bytes, cb - 4, cb);
    return bytes;
}

// A Kestrava change event: %2 the account, %3 the action, %6-%9 before,
// %10-%13 after.
inline RecordSpec KestravaEventSpec(std::uint32_t dwTime, const std::string& action, const std::string& startBefore,
                                    const std::string& startAfter) {
    RecordSpec spec;
    spec.dwTime = dwTime;
    spec.dwEventId = 0x400003E8;
    spec.source = "Kestrava";
    spec.sid = LocalSystemSid();
    spec.strings = {"kestravac.exe 3.0", "NT AUTHORITY\\SYSTEM", action, "-", "-",
                    "absent", "absent", "absent", startBefore,
                    "1", "3", "1", startAfter, "-", "-", "-"};
    return spec;
}

}  // namespace kestrava::test
