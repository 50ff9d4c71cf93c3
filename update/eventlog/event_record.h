// One record of a classic event log (System, Application) as ReadEventLog
// hands it over, parsed from its bytes alone: the documented EVENTLOGRECORD
// layout, little-endian, with its length at both ends. The bytes come from
// outside the program: nothing is read past the buffer, and a record whose
// lengths or offsets do not fit is rejected whole. Portable: no Windows
// header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

// The fixed part before the source name, and the signature ("LfLe") in it.
inline constexpr std::size_t kEventRecordHeaderSize = 56;
inline constexpr std::uint32_t kEventRecordSignature = 0x654C664C;

struct EventRecord {
    std::uint32_t dwRecordNumber = 0;
    std::uint32_t dwTimeGenerated = 0;  // seconds since 1970-01-01 UTC
    std::uint32_t dwTimeWritten = 0;
    std::uint32_t dwEventId = 0;  // as reported, severity bits included
    std::uint16_t wEventType = 0;
    std::u16string source;
    std::u16string computer;
    std::vector<std::uint8_t> userSid;    // empty when the record has none
    std::vector<std::u16string> strings;  // the insertion strings
};

enum class EventRecordProblem : std::uint8_t {
    None,
    Truncated,      // fewer bytes than the record's length, or than the header
    BadLength,      // the two lengths differ, or one is too small or not a multiple of 4
    BadSignature,   // not "LfLe"
    BadNames,       // source or computer name without its terminator inside the record
    BadSid,         // the SID's offset or length outside the record, or not a SID
    BadStrings,     // a string's start or terminator outside the record
};

struct ParsedEventRecord {
    EventRecordProblem problem = EventRecordProblem::None;
    std::size_t cbRecord = 0;  // the bytes this record takes (when None)
    EventRecord record;
};

// The record at the start of data (size bytes available).
ParsedEventRecord ParseEventRecord(const std::uint8_t* data, std::size_t size);

// Where the parts of a record lie, each checked as ParseEventRecord checks
// it, but nothing copied: a reader that keeps few of many records looks at
// the header and the source name in place and copies only those it may
// keep (copying every record's texts cost most of a log's reading).
// Offsets count from the record's start.
struct EventRecordLayout {
    EventRecordProblem problem = EventRecordProblem::None;
    std::size_t cbRecord = 0;  // the bytes this record takes (when None)
    std::uint32_t dwTimeWritten = 0;
    std::uint32_t dwEventId = 0;
    std::size_t cchSource = 0;     // the source name starts at kEventRecordHeaderSize
    std::size_t computerAt = 0;
    std::size_t cchComputer = 0;
    std::size_t sidAt = 0;
    std::size_t cbSid = 0;         // 0: no SID
    std::size_t stringsAt = 0;
    std::size_t nStrings = 0;
};

// The layout of the record at the start of data (size bytes available).
EventRecordLayout CheckEventRecord(const std::uint8_t* data, std::size_t size);

// The record at data, of a layout CheckEventRecord found without problem.
EventRecord ReadEventRecord(const std::uint8_t* data, const EventRecordLayout& layout);

// Whether the record's source name is the ASCII name, letters in either case.
bool SourceIs(const std::uint8_t* data, const EventRecordLayout& layout, std::string_view name);

// "S-1-5-18" from a SID's bytes; empty when they are not a SID.
std::string SidText(const std::vector<std::uint8_t>& sid);

// cch little-endian UTF-16 units.
std::u16string Utf16FromLe(const std::uint8_t* data, std::size_t cch);

// Text from a log shown as data, in plain ASCII: printable ASCII as it is,
// every other unit (control characters included) as \uXXXX.
std::string AsciiShown(const std::u16string& text);

// One line of "why": "the record's lengths do not agree", ...
const char* EventRecordProblemText(EventRecordProblem problem);

}  // namespace kestrava
