/*
 * Builds Windows event log records from a RecordSpec, hands their bytes to ParseEventRecord and
 * compares what comes back. RecordBytes makes a well-formed record; the rejection cases then
 * overwrite bytes in it, so a failure traces back to what was changed. A result carries a problem,
 * the record and cbRecord, and the last two are filled only when the problem is None. The text
 * helpers AsciiShown and SidText are also checked on inputs of their own.
 */
#include "update/eventlog/event_record.h"

#include <gtest/gtest.h>

#include "tests/support/event_record_bytes.h"

namespace kestrava {
namespace {

using test::RecordBytes;
using test::RecordSpec;

std::string Ascii(const std::u16string& text) {
    return AsciiShown(text);
}

TEST(EventRecordTest, ReadsEveryFieldOfADocumentedRecord) {
    RecordSpec spec;
    spec.sid = test::LocalSystemSid();
    spec.strings = {"Windows Update", "disabled", "demand start", "wuauserv"};
    const std::vector<std::uint8_t> bytes = RecordBytes(spec);

    const ParsedEventRecord parsed = ParseEventRecord(bytes.data(), bytes.size());
    ASSERT_EQ(parsed.problem, EventRecordProblem::None) << EventRecordProblemText(parsed.problem);
    EXPECT_EQ(parsed.cbRecord, bytes.size());
    EXPECT_EQ(parsed.record.dwTimeWritten, spec.dwTime);
    // The upper half of an event identifier holds severity and facility bits, so only the low 16
    // bits are compared with the event's number.
    EXPECT_EQ(parsed.record.dwEventId & 0xFFFF, 7040u);
    EXPECT_EQ(Ascii(parsed.record.source), "Service Control Manager");
    EXPECT_EQ(Ascii(parsed.record.computer), "HOST");
    EXPECT_EQ(SidText(parsed.record.userSid), "S-1-5-18");
    ASSERT_EQ(parsed.record.strings.size(), 4u);
    EXPECT_EQ(Ascii(parsed.record.strings[1]), "disabled");
    EXPECT_EQ(Ascii(parsed.record.strings[3]), "wuauserv");
}

TEST(EventRecordTest, TwoRecordsInOneBufferAreReadOneAfterTheOther) {
    RecordSpec first;
    first.strings = {"a", "b", "c"};
    RecordSpec second = first;
    second.dwRecordNumber = 2;
    std::vector<std::uint8_t> bytes = RecordBytes(first);
    const std::size_t cbFirst = bytes.size();
    const std::vector<std::uint8_t> more = RecordBytes(second);
    bytes.insert(bytes.end(), more.begin(), more.end());

    // The first call gets the whole buffer, so the parser has to stop at the record's own length
    // rather than at the buffer's end. cbRecord is then the step to the next record.
    const ParsedEventRecord one = ParseEventRecord(bytes.data(), bytes.size());
    ASSERT_EQ(one.problem, EventRecordProblem::None);
    ASSERT_EQ(one.cbRecord, cbFirst);
    const ParsedEventRecord two = ParseEventRecord(bytes.data() + cbFirst, bytes.size() - cbFirst);
    ASSERT_EQ(two.problem, EventRecordProblem::None);
    EXPECT_EQ(two.record.dwRecordNumber, 2u);
}

// Each length and offset out of range, one at a time: the record is
// rejected whole, with the reason, and nothing of it is kept.
TEST(EventRecordTest, RejectsARecordWhoseLengthsOrOffsetsDoNotFit) {
    RecordSpec spec;
    spec.sid = test::LocalSystemSid();
    spec.strings = {"Windows Update", "disabled", "demand start"};
    const std::vector<std::uint8_t> good = RecordBytes(spec);
    const auto cb = static_cast<std::uint32_t>(good.size());

    // A length of cb + 4 is well formed but more than the buffer holds, so it is Truncated, while
    // cb - 2 would fit and fails on alignment. The closing length is the record's last four bytes,
    // at cb - 4, and must repeat the first.
    const struct {
        const char* what;
        std::size_t at;
        // The SID length 0xFFFFFFF0 tests for wrap-around: added in 32 bits to an offset of 100 it
        // gives 84, which would look like an end inside the record.
        std::uint32_t value;
        EventRecordProblem problem;
    } cases[] = {
        {"length beyond the buffer", test::kLengthAt, cb + 4, EventRecordProblem::Truncated},
        {"length shorter than the header", test::kLengthAt, 40, EventRecordProblem::BadLength},
        {"length not a multiple of 4", test::kLengthAt, cb - 2, EventRecordProblem::BadLength},
        {"closing length differs", cb - 4, cb - 4, EventRecordProblem::BadLength},
        {"signature", 4, 0x12345678, EventRecordProblem::BadSignature},
        {"SID offset past the end", test::kSidOffsetAt, cb, EventRecordProblem::BadSid},
        {"SID offset inside the header", test::kSidOffsetAt, 8, EventRecordProblem::BadSid},
        {"SID length past the end", test::kSidLengthAt, cb, EventRecordProblem::BadSid},
        {"SID length wrapping around", test::kSidLengthAt, 0xFFFFFFF0, EventRecordProblem::BadSid},
        {"SID length not a SID's", test::kSidLengthAt, 11, EventRecordProblem::BadSid},
        {"string offset past the end", test::kStringOffsetAt, cb + 100, EventRecordProblem::BadStrings},
        {"string offset inside the header", test::kStringOffsetAt, 20, EventRecordProblem::BadStrings},
        {"string offset at the last string's terminator", test::kStringOffsetAt, cb - 8,
         EventRecordProblem::BadStrings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        test::PutDword(bytes, c.at, c.value);
        const ParsedEventRecord parsed = ParseEventRecord(bytes.data(), bytes.size());
        EXPECT_EQ(parsed.problem, c.problem) << EventRecordProblemText(parsed.problem);
        EXPECT_TRUE(parsed.record.strings.empty());
        // Zero gives no step to the next record: a caller that loops by adding cbRecord must stop
        // on the problem first, or it would stay on the same bytes.
        EXPECT_EQ(parsed.cbRecord, 0u);
    }
    // A SID from its offset past the record's end (past the buffer too).
    std::vector<std::uint8_t> longSid = good;
    test::PutDword(longSid, test::kSidLengthAt, cb + 4 - test::GetDword(good, test::kSidOffsetAt));
    EXPECT_EQ(ParseEventRecord(longSid.data(), longSid.size()).problem, EventRecordProblem::BadSid);
    EXPECT_EQ(ParseEventRecord(good.data(), good.size() - 1).problem, EventRecordProblem::Truncated);
    EXPECT_EQ(ParseEventRecord(good.data(), 55).problem, EventRecordProblem::Truncated);
    EXPECT_EQ(ParseEventRecord(nullptr, 0).problem, EventRecordProblem::Truncated);
}

// A string of an odd number of bytes: its last unit is cut in half by the
// closing length, so its terminator is not inside the record (two zero
// bytes across a unit boundary are not one).
TEST(EventRecordTest, RejectsAStringWithAnOddByteCount) {
    RecordSpec spec;
    spec.strings = {"x"};
    std::vector<std::uint8_t> bytes = RecordBytes(spec);
    const std::uint32_t cb = test::GetDword(bytes, 0);
    // With cb 100 the two zero bytes written below lie at 94 and 95. From an odd offset the units
    // are 93-94 and 95-96, so the first is not zero and the second already reaches into the
    // closing length; from an even offset 94-95 is one zero unit.
    const std::uint32_t offset = test::GetDword(bytes, test::kStringOffsetAt) + 1;
    test::PutDword(bytes, test::kStringOffsetAt, offset);
    // Stops before the last four bytes: with the closing length overwritten, the record would fail
    // as BadLength instead.
    for (std::size_t i = offset; i < cb - 4; ++i) {
        bytes[i] = 'x';
    }
    bytes[cb - 6] = 0;
    bytes[cb - 5] = 0;
    EXPECT_EQ(ParseEventRecord(bytes.data(), cb).problem, EventRecordProblem::BadStrings);
    // The same bytes from an even offset do end the string.
    test::PutDword(bytes, test::kStringOffsetAt, offset + 1);
    EXPECT_EQ(ParseEventRecord(bytes.data(), cb).problem, EventRecordProblem::None);

    // Names that run into the closing length have no terminator inside.
    RecordSpec unnamed;
    std::vector<std::uint8_t> names = RecordBytes(unnamed);
    for (std::size_t i = 56; i + 4 < names.size(); ++i) {
        names[i] = 'x';
    }
    EXPECT_EQ(ParseEventRecord(names.data(), names.size()).problem, EventRecordProblem::BadNames);
}

// Control characters and the non-ASCII letter come out as a backslash, u and four hex digits, so a
// line break or a terminal colour sequence in log text is shown as text. A backslash already there
// is not doubled, and percent inserts are not expanded.
TEST(EventRecordTest, ShowsLogTextAsPlainAsciiData) {
    EXPECT_EQ(AsciiShown(u"NT AUTHORITY\\SYSTEM"), "NT AUTHORITY\\SYSTEM");
    EXPECT_EQ(AsciiShown(u"a\r\nb\x1b[31m"), "a\\u000d\\u000ab\\u001b[31m");
    EXPECT_EQ(AsciiShown(u"Dienst \u00e4"), "Dienst \\u00e4");
    EXPECT_EQ(AsciiShown(u"%1 %n"), "%1 %n");
}

TEST(EventRecordTest, SidText) {
    // Byte 0 is the revision, byte 1 the number of sub-authorities and the next six the authority,
    // highest byte first. Each sub-authority is four bytes, lowest first, so 0x20, 2 is 0x220, or
    // 544.
    EXPECT_EQ(SidText({1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}), "S-1-5-32-544");
    EXPECT_EQ(SidText({1, 1, 0, 0, 0, 0, 0, 5}), "");       // one sub-authority announced, none there
    EXPECT_EQ(SidText({2, 0, 0, 0, 0, 0, 0, 5}), "");       // revision 2
    EXPECT_EQ(SidText({1, 0, 0, 0, 0, 0, 0, 1}), "S-1-1");  // no sub-authority
}

}  // namespace
}  // namespace kestrava
