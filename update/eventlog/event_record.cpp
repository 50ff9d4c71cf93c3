/*
 * Turns one raw event log record into offsets first and copied text second. CheckEventRecord does
 * the bounds checking and yields a layout; ReadEventRecord and SourceIs rely on that layout
 * without checking again, so they need the same bytes and a layout whose problem is None.
 * ParseEventRecord runs both steps for callers that want the whole record. No state is kept
 * between calls, and the results of the copying step own their text.
 */
#include "update/eventlog/event_record.h"

#include "common/ascii_text.h"
#include "common/text_append.h"

namespace kestrava {

namespace {

std::uint32_t Dword(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would otherwise be
    // shifted into the sign bit of an int. Reading byte by byte also works at unaligned addresses:
    // 4C 66 4C 65 gives 0x654C664C.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Where the string that starts at at ends: the offset of its 16-bit zero
// terminator before end, or 0 when none fits (no string ends at 0).
std::size_t TerminatorOf(const std::uint8_t* record, std::size_t at, std::size_t end) {
    // Steps by whole units from at, so zeros of two neighbouring units are not taken for a
    // terminator: the bytes 41 00 00 01 are the units 0x0041 and 0x0100. A start at or past end
    // returns 0 without reading.
    for (std::size_t p = at; p + 2 <= end; p += 2) {
        if (record[p] == 0 && record[p + 1] == 0) {
            return p;
        }
    }
    return 0;
}

// A SID's bytes: revision 1, the count of sub-authorities (at most 15), a
// 48-bit big-endian authority, then the sub-authorities (little-endian DWORDs).
bool IsSid(const std::uint8_t* sid, std::size_t cb) {
    // The size is tested first, so neither header byte is read from a shorter or empty buffer. One
    // sub-authority needs exactly 8 + 4 = 12 bytes.
    return cb >= 8 && sid[0] == 1 && sid[1] <= 15 && cb == 8u + 4u * sid[1];
}

// A rejected record carries nothing of what was read before the fault.
ParsedEventRecord Rejected(EventRecordProblem problem) {
    ParsedEventRecord parsed;
    parsed.problem = problem;
    return parsed;
}

}  // namespace

std::u16string Utf16FromLe(const std::uint8_t* data, std::size_t cch) {
    // The caller must have checked that 2 * cch bytes are readable; cch leaves out the terminator.
    std::u16string text(cch, u'\0');
    for (std::size_t i = 0; i < cch; ++i) {
        text[i] = static_cast<char16_t>(Word(data + 2 * i));
    }
    return text;
}

std::string AsciiShown(const std::u16string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            shown += static_cast<char>(unit);
        } else {
            // Units are escaped singly, so a surrogate pair comes out as two escapes.
            AppendUnicodeEscape(shown, unit);
        }
    }
    return shown;
}

std::string SidText(const std::vector<std::uint8_t>& sid) {
    if (!IsSid(sid.data(), sid.size())) {
        return {};
    }
    std::uint64_t authority = 0;
    for (std::size_t i = 2; i < 8; ++i) {
        // The first byte is the most significant: 00 00 00 00 00 05 gives 5.
        authority = authority << 8 | sid[i];
    }
    std::string text = "S-1-";
    AppendDecimal(text, authority);
    for (std::size_t i = 0; i < sid[1]; ++i) {
        text += '-';
        AppendDecimal(text, Dword(sid.data() + 8 + 4 * i));
    }
    return text;
}

EventRecordLayout CheckEventRecord(const std::uint8_t* data, std::size_t size) {
    EventRecordLayout layout;
    const auto rejected = [&layout](EventRecordProblem problem) {
        // Clears the fields filled so far, so a rejected layout has a cbRecord of 0 and no usable
        // offsets.
        layout = EventRecordLayout{};
        layout.problem = problem;
        return layout;
    };
    if (data == nullptr || size < kEventRecordHeaderSize) {
        return rejected(EventRecordProblem::Truncated);
    }
    const std::uint32_t cbLength = Dword(data);
    // The smallest record is 60 bytes, the header and the closing length; this also keeps cbLength
    // - 4 from wrapping below.
    if (cbLength < kEventRecordHeaderSize + 4 || cbLength % 4 != 0) {
        return rejected(EventRecordProblem::BadLength);
    }
    // Must come before the closing length is read, which lies at an offset taken from the record
    // itself.
    if (cbLength > size) {
        return rejected(EventRecordProblem::Truncated);
    }
    if (Dword(data + cbLength - 4) != cbLength) {
        return rejected(EventRecordProblem::BadLength);
    }
    if (Dword(data + 4) != kEventRecordSignature) {
        return rejected(EventRecordProblem::BadSignature);
    }
    // Everything of the record lies before its closing length.
    const std::size_t end = cbLength - 4;
    layout.dwTimeWritten = Dword(data + 16);
    layout.dwEventId = Dword(data + 20);
    const std::uint16_t nStrings = Word(data + 26);
    const std::uint32_t stringOffset = Dword(data + 36);
    const std::uint32_t cbSid = Dword(data + 40);
    const std::uint32_t sidOffset = Dword(data + 44);

    const std::size_t sourceEnd = TerminatorOf(data, kEventRecordHeaderSize, end);
    // Names start at 56 or later, so 0 can only mean a missing terminator, and one test covers
    // both names. For the source "Ab" the terminator is at 60, cchSource is 2 and computerAt is
    // 62.
    const std::size_t computerEnd = sourceEnd == 0 ? 0 : TerminatorOf(data, sourceEnd + 2, end);
    if (computerEnd == 0) {
        return rejected(EventRecordProblem::BadNames);
    }
    layout.cchSource = (sourceEnd - kEventRecordHeaderSize) / 2;
    layout.computerAt = sourceEnd + 2;
    layout.cchComputer = (computerEnd - layout.computerAt) / 2;
    if (cbSid != 0) {
        const std::size_t namesEnd = computerEnd + 2;
        // The order matters: sidOffset is held to end before end - sidOffset is formed, which
        // would wrap otherwise, and IsSid reads the bytes only once they are known to lie inside.
        if (sidOffset < namesEnd || sidOffset > end || cbSid > end - sidOffset || !IsSid(data + sidOffset, cbSid)) {
            return rejected(EventRecordProblem::BadSid);
        }
        layout.sidAt = sidOffset;
        layout.cbSid = cbSid;
    }
    if (nStrings != 0) {
        if (stringOffset < kEventRecordHeaderSize || stringOffset > end) {
            return rejected(EventRecordProblem::BadStrings);
        }
        // The strings lie back to back, each starting after the previous terminator. If next
        // reaches end with strings still to come, the search finds nothing and the record is
        // rejected.
        std::size_t next = stringOffset;
        for (std::uint16_t i = 0; i < nStrings; ++i) {
            const std::size_t terminator = TerminatorOf(data, next, end);
            if (terminator == 0) {
                return rejected(EventRecordProblem::BadStrings);
            }
            next = terminator + 2;
        }
        layout.stringsAt = stringOffset;
        layout.nStrings = nStrings;
    }
    layout.cbRecord = cbLength;
    return layout;
}

EventRecord ReadEventRecord(const std::uint8_t* data, const EventRecordLayout& layout) {
    EventRecord record;
    record.dwRecordNumber = Dword(data + 8);
    record.dwTimeGenerated = Dword(data + 12);
    record.dwTimeWritten = layout.dwTimeWritten;
    record.dwEventId = layout.dwEventId;
    record.wEventType = Word(data + 24);
    record.source = Utf16FromLe(data + kEventRecordHeaderSize, layout.cchSource);
    record.computer = Utf16FromLe(data + layout.computerAt, layout.cchComputer);
    // Without a SID both sidAt and cbSid are 0, which makes this an empty range.
    record.userSid.assign(data + layout.sidAt, data + layout.sidAt + layout.cbSid);
    record.strings.resize(layout.nStrings);
    std::size_t next = layout.stringsAt;
    for (std::u16string& text : record.strings) {
        // Repeats the walk of CheckEventRecord with the same end, so a terminator is found each
        // time; a 0 here would make terminator - next wrap.
        const std::size_t terminator = TerminatorOf(data, next, layout.cbRecord - 4);
        text = Utf16FromLe(data + next, (terminator - next) / 2);
        next = terminator + 2;
    }
    return record;
}

ParsedEventRecord ParseEventRecord(const std::uint8_t* data, std::size_t size) {
    const EventRecordLayout layout = CheckEventRecord(data, size);
    if (layout.problem != EventRecordProblem::None) {
        return Rejected(layout.problem);
    }
    ParsedEventRecord parsed;
    parsed.cbRecord = layout.cbRecord;
    parsed.record = ReadEventRecord(data, layout);
    return parsed;
}

bool SourceIs(const std::uint8_t* data, const EventRecordLayout& layout, std::string_view name) {
    // Equal lengths keep the loop within the checked source name and rule out a match on a mere
    // prefix.
    if (layout.cchSource != name.size()) {
        return false;
    }
    const std::uint8_t* unit = data + kEventRecordHeaderSize;
    for (const char c : name) {
        if (LowerAscii(static_cast<char16_t>(Word(unit))) != LowerAscii(static_cast<char16_t>(c))) {
            return false;
        }
        unit += 2;
    }
    return true;
}

const char* EventRecordProblemText(EventRecordProblem problem) {
    switch (problem) {
    case EventRecordProblem::None: return "no problem";
    case EventRecordProblem::Truncated: return "the record is cut short";
    case EventRecordProblem::BadLength: return "the record's lengths do not agree";
    case EventRecordProblem::BadSignature: return "the record lacks its signature";
    case EventRecordProblem::BadNames: return "the record's source or computer name is not terminated";
    case EventRecordProblem::BadSid: return "the record's user SID lies outside it or is not a SID";
    case EventRecordProblem::BadStrings: return "the record's strings lie outside it";
    }
    // Reached only by a value outside the enumerators, so the result is never null.
    return "the record is damaged";
}

}  // namespace kestrava
