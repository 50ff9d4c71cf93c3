#include "update/eventlog/event_record.h"

#include "common/ascii_text.h"
#include "common/text_append.h"

namespace kestrava {

namespace {

std::uint32_t Dword(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A string terminated by a 16-bit zero that starts at *at and ends before
// end; *at then points past the terminator. False when no terminator fits.
bool TakeString(const std::uint8_t* record, std::size_t* at, std::size_t end, std::u16string* out) {
    for (std::size_t p = *at; p + 2 <= end; p += 2) {
        if (record[p] == 0 && record[p + 1] == 0) {
            *out = Utf16FromLe(record + *at, (p - *at) / 2);
            *at = p + 2;
            return true;
        }
    }
    return false;
}

// A rejected record carries nothing of what was read before the fault.
ParsedEventRecord Rejected(EventRecordProblem problem) {
    ParsedEventRecord parsed;
    parsed.problem = problem;
    return parsed;
}

}  // namespace

std::u16string Utf16FromLe(const std::uint8_t* data, std::size_t cch) {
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
            AppendUnicodeEscape(shown, unit);
        }
    }
    return shown;
}

std::string SidText(const std::vector<std::uint8_t>& sid) {
    // Revision 1, the count of sub-authorities, a 48-bit big-endian
    // authority, then the sub-authorities (little-endian DWORDs).
    if (sid.size() < 8 || sid[0] != 1 || sid[1] > 15 || sid.size() != 8u + 4u * sid[1]) {
        return {};
    }
    std::uint64_t authority = 0;
    for (std::size_t i = 2; i < 8; ++i) {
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

ParsedEventRecord ParseEventRecord(const std::uint8_t* data, std::size_t size) {
    ParsedEventRecord parsed;
    if (data == nullptr || size < kEventRecordHeaderSize) {
        return Rejected(EventRecordProblem::Truncated);
    }
    const std::uint32_t cbLength = Dword(data);
    if (cbLength < kEventRecordHeaderSize + 4 || cbLength % 4 != 0) {
        return Rejected(EventRecordProblem::BadLength);
    }
    if (cbLength > size) {
        return Rejected(EventRecordProblem::Truncated);
    }
    if (Dword(data + cbLength - 4) != cbLength) {
        return Rejected(EventRecordProblem::BadLength);
    }
    if (Dword(data + 4) != kEventRecordSignature) {
        return Rejected(EventRecordProblem::BadSignature);
    }
    // Everything of the record lies before its closing length.
    const std::size_t end = cbLength - 4;
    EventRecord& record = parsed.record;
    record.dwRecordNumber = Dword(data + 8);
    record.dwTimeGenerated = Dword(data + 12);
    record.dwTimeWritten = Dword(data + 16);
    record.dwEventId = Dword(data + 20);
    record.wEventType = Word(data + 24);
    const std::uint16_t nStrings = Word(data + 26);
    const std::uint32_t stringOffset = Dword(data + 36);
    const std::uint32_t cbSid = Dword(data + 40);
    const std::uint32_t sidOffset = Dword(data + 44);

    std::size_t at = kEventRecordHeaderSize;
    if (!TakeString(data, &at, end, &record.source) || !TakeString(data, &at, end, &record.computer)) {
        return Rejected(EventRecordProblem::BadNames);
    }
    if (cbSid != 0) {
        if (sidOffset < at || sidOffset > end || cbSid > end - sidOffset) {
            return Rejected(EventRecordProblem::BadSid);
        }
        record.userSid.assign(data + sidOffset, data + sidOffset + cbSid);
        if (SidText(record.userSid).empty()) {
            return Rejected(EventRecordProblem::BadSid);
        }
    }
    if (nStrings != 0) {
        if (stringOffset < kEventRecordHeaderSize || stringOffset > end) {
            return Rejected(EventRecordProblem::BadStrings);
        }
        std::size_t next = stringOffset;
        record.strings.resize(nStrings);
        for (std::u16string& text : record.strings) {
            if (!TakeString(data, &next, end, &text)) {
                return Rejected(EventRecordProblem::BadStrings);
            }
        }
    }
    parsed.cbRecord = cbLength;
    return parsed;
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
    return "the record is damaged";
}

}  // namespace kestrava
