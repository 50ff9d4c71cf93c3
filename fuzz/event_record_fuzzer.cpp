// Bytes as ReadEventLog may hand them over from a damaged or hostile log:
// any bytes, in a buffer of exactly their size (a read past it is seen by
// the address sanitizer), read record after record as the log reader does.
// Properties: a record read without fault fits the buffer, its lengths at
// both ends agree, and it reads the same from a copy cut to its length; a
// rejected record yields nothing; the timeline's matching takes any record,
// and keeps the same of records checked in place as of records read whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "update/eventlog/change_history.h"
#include "update/eventlog/event_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    kestrava::LogScan scan("System", 0, 1, u"Windows Update");
    kestrava::LogScan inPlace("System", 0, 1, u"Windows Update");
    while (at < size) {
        const kestrava::ParsedEventRecord parsed = kestrava::ParseEventRecord(data + at, size - at);
        if (parsed.problem != kestrava::EventRecordProblem::None) {
            FUZZ_CHECK(parsed.cbRecord == 0 && parsed.record.strings.empty() && parsed.record.source.empty());
            FUZZ_CHECK(kestrava::EventRecordProblemText(parsed.problem) != nullptr);
            FUZZ_CHECK(kestrava::CheckEventRecord(data + at, size - at).problem == parsed.problem);
            break;
        }
        FUZZ_CHECK(parsed.cbRecord >= kestrava::kEventRecordHeaderSize + 4 && parsed.cbRecord <= size - at);
        FUZZ_CHECK(parsed.cbRecord % 4 == 0);
        const std::vector<std::uint8_t> cut(data + at, data + at + parsed.cbRecord);
        const kestrava::ParsedEventRecord again = kestrava::ParseEventRecord(cut.data(), cut.size());
        FUZZ_CHECK(again.problem == kestrava::EventRecordProblem::None && again.record.strings == parsed.record.strings);
        for (const std::u16string& text : parsed.record.strings) {
            for (const char c : kestrava::AsciiShown(text)) {
                FUZZ_CHECK(c >= 0x20 && c < 0x7F);
            }
        }
        const kestrava::EventRecordLayout layout = kestrava::CheckEventRecord(data + at, size - at);
        FUZZ_CHECK(layout.problem == kestrava::EventRecordProblem::None && layout.cbRecord == parsed.cbRecord);
        scan.Add(parsed.record);
        inPlace.Add(data + at, layout);
        FUZZ_CHECK(inPlace.Entries().size() == scan.Entries().size());
        at += parsed.cbRecord;
    }
    return 0;
}
