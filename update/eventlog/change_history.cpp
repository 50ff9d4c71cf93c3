/*
 * Picks the records of interest out of an event log, turns them into history entries, sorts these
 * by time and words how far the search got. LogScan takes the records one by one: it counts each,
 * hands those within the period to its keeper function, which tests the record and appends an
 * entry, and then tells the caller whether to go on. The tests also guard the entry builders,
 * which index a record's strings without checking their number. LastServiceChange relies on
 * SortNewestFirst having run.
 */
#include "update/eventlog/change_history.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/civil_time.h"
#include "common/text_append.h"
#include "update/eventlog/event_ids.h"
#include "update/service/update_service_name.h"

namespace kestrava {

namespace {

// The sizes are compared first because this form of std::equal would otherwise read past the end
// of a shorter b.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

// Drops the severity bits above the low 16: 0x400003E8 becomes 0x03E8, which is 1000.
std::uint16_t LowId(const EventRecord& record) {
    return static_cast<std::uint16_t>(record.dwEventId & 0xFFFF);
}

// A start-type change by the service manager, of any service.
bool IsServiceStartRecord(const EventRecord& record) {
    // The minimum of three strings is what lets ServiceStartEntry read strings 1 and 2, and
    // IsUpdateServiceStartChange string 0.
    return LowId(record) == kServiceStartTypeChangedEventId && record.strings.size() >= 3 &&
           SameIgnoringCase(record.source, WidenAscii(kServiceControlManagerSource));
}

// What every entry takes from its record.
HistoryEntry EntryOf(const EventRecord& record) {
    HistoryEntry entry;
    entry.time = record.dwTimeWritten;
    entry.wEventId = LowId(record);
    entry.sid = SidText(record.userSid);
    // Until an account is looked up, the SID's text stands in for it; localTime stays empty here.
    entry.account = WidenAscii(entry.sid);
    return entry;
}

HistoryEntry ServiceStartEntry(const EventRecord& record) {
    HistoryEntry entry = EntryOf(record);
    entry.kind = HistoryEntryKind::ServiceStartType;
    entry.from = record.strings[1];
    entry.to = record.strings[2];
    return entry;
}

// Reads four strings from first on, so the caller must have checked the count: first 5 covers %6
// to %9, and first 9 covers %10 to %13.
std::u16string MachineText(const EventRecord& record, std::size_t first) {
    const std::vector<std::u16string>& s = record.strings;
    return u"NoAutoUpdate " + s[first] + u", AUOptions " + s[first + 1] + u", NoAutoRebootWithLoggedOnUsers " +
           s[first + 2] + u", service start " + s[first + 3];
}

bool IsControlsEvent(const EventRecord& record) {
    return std::any_of(kControlsEventMessageIds.begin(), kControlsEventMessageIds.end(),
                       [&record](std::uint32_t dwMessageId) { return EventViewerId(dwMessageId) == LowId(record); });
}

}  // namespace

// A coarse test ahead of the copy. It must let through whatever a keeper would accept, or the two
// Add overloads would keep different entries; which service a start-type record concerns is left
// to the keeper.
bool MayBeKept(const std::uint8_t* data, const EventRecordLayout& layout) {
    const auto lowId = static_cast<std::uint16_t>(layout.dwEventId & 0xFFFF);
    return (lowId == kServiceStartTypeChangedEventId && SourceIs(data, layout, kServiceControlManagerSource)) ||
           SourceIs(data, layout, kEventSourceName);
}

bool IsUpdateServiceStartChange(const EventRecord& record, const std::u16string& displayName) {
    if (!IsServiceStartRecord(record)) {
        return false;
    }
    // A fourth string decides alone, with no second try by display name when it differs.
    if (record.strings.size() >= 4) {
        return SameIgnoringCase(record.strings[3], WidenAscii(kUpdateServiceName));
    }
    // Without the empty check, an unknown display name would match a record whose first string is
    // empty.
    return !displayName.empty() && SameIgnoringCase(record.strings[0], displayName);
}

bool IsKestravaHistoryEvent(const EventRecord& record) {
    // IDs are unique only within a source, so another program's event 1000 must be turned away
    // here.
    if (!SameIgnoringCase(record.source, WidenAscii(kEventSourceName))) {
        return false;
    }
    return std::any_of(kHistoryEventMessageIds.begin(), kHistoryEventMessageIds.end(),
                       [&record](std::uint32_t dwMessageId) { return EventViewerId(dwMessageId) == LowId(record); });
}

// Expects a record that has already matched: anything that is not a start-type change is taken as
// Kestrava's own.
HistoryEntry MakeHistoryEntry(const EventRecord& record) {
    if (IsServiceStartRecord(record)) {
        return ServiceStartEntry(record);
    }
    HistoryEntry entry = EntryOf(record);
    entry.kind = HistoryEntryKind::KestravaChange;
    // The exact count makes the indexes below valid. Insertion numbers start at 1 and the vector
    // at 0, hence the - 1: Action is %3 and sits at index 2.
    if (record.strings.size() == kChangeEventStringCount) {
        // The account %2 names is the writer's word: only the SID gives one.
        entry.action = record.strings[InsertionNumber(ChangeEventField::Action) - 1];
        if (IsControlsEvent(record)) {
            // A change of the controls: %4 and %5 are their values.
            entry.from = record.strings[InsertionNumber(ChangeEventField::Behaviour) - 1];
            entry.to = record.strings[InsertionNumber(ChangeEventField::Restart) - 1];
        } else {
            entry.from = MachineText(record, InsertionNumber(ChangeEventField::NoAutoUpdateBefore) - 1);
            entry.to = MachineText(record, InsertionNumber(ChangeEventField::NoAutoUpdateAfter) - 1);
        }
    } else {
        // With another number of strings their meaning is unknown, so only the ID is shown, as in
        // "event 1003", and from and to stay empty.
        entry.action = u"event " + WidenAscii(DecimalText(entry.wEventId));
    }
    return entry;
}

bool KeepServiceChange(const EventRecord& record, const std::u16string& displayName,
                       std::vector<HistoryEntry>& entries) {
    if (!IsUpdateServiceStartChange(record, displayName)) {
        return false;
    }
    entries.push_back(ServiceStartEntry(record));
    return true;
}

bool KeepHistoryRecord(const EventRecord& record, const std::u16string& displayName,
                       std::vector<HistoryEntry>& entries) {
    if (KeepServiceChange(record, displayName, entries)) {
        return true;
    }
    if (!IsKestravaHistoryEvent(record)) {
        return false;
    }
    entries.push_back(MakeHistoryEntry(record));
    return true;
}

// The days are widened to 64 bits before the multiplication, so that no count wraps. With now at
// 1000000 and 1 day, the period starts at 913600. The keeper is called without a check and must
// not be null.
LogScan::LogScan(std::string logName, std::int64_t now, std::uint32_t days, std::u16string serviceDisplayName,
                 RecordKeeper keep)
    : m_periodStart(now - static_cast<std::int64_t>(days) * 86400), m_displayName(std::move(serviceDisplayName)),
      m_keep(keep) {
    m_search.logName = std::move(logName);
}

// The return value concerns the next record: this one has been counted, and kept if it matched,
// even when the answer is false.
bool LogScan::Add(const EventRecord& record) {
    if (Count(record.dwTimeWritten)) {
        m_keep(record, m_displayName, m_entries);
    }
    return GoOn();
}

// Time and source are checked on the layout first, so ReadEventRecord runs only for a record that
// passes both.
bool LogScan::Add(const std::uint8_t* data, const EventRecordLayout& layout) {
    if (Count(layout.dwTimeWritten) && MayBeKept(data, layout)) {
        m_keep(ReadEventRecord(data, layout), m_displayName, m_entries);
    }
    return GoOn();
}

// A record older than the period still counts towards the limit and oldestSeen. One written
// exactly at the period's start is inside it, and any record inside resets the run: 999 old ones
// followed by a recent one start again from 0.
bool LogScan::Count(std::int64_t time) {
    ++m_search.nScanned;
    if (!m_search.oldestSeen || time < *m_search.oldestSeen) {
        m_search.oldestSeen = time;
    }
    if (time < m_periodStart) {
        ++m_nOldInARow;
        return false;
    }
    m_nOldInARow = 0;
    return true;
}

bool LogScan::GoOn() {
    // Tested before the record limit, so a search whose last record completes both counts as
    // having covered the period, and bLimitReached stays false.
    if (m_nOldInARow >= kOldRecordsToLeaveLog) {
        return false;
    }
    if (m_search.nScanned >= kMaxScannedRecords) {
        m_search.bLimitReached = true;
        return false;
    }
    return true;
}

void LogScan::SetDamaged(EventRecordProblem problem) {
    m_search.bDamaged = true;
    m_search.damage = EventRecordProblemText(problem);
}

ChangeHistory::ChangeHistory() = default;
ChangeHistory::ChangeHistory(const ChangeHistory& other) = default;
ChangeHistory::ChangeHistory(ChangeHistory&& other) noexcept = default;
ChangeHistory& ChangeHistory::operator=(const ChangeHistory& other) = default;
ChangeHistory& ChangeHistory::operator=(ChangeHistory&& other) noexcept = default;
ChangeHistory::~ChangeHistory() = default;

// A stable merge sort of positions by time, then one move of each entry to
// its place: std::stable_sort on the entries themselves instantiates its
// adaptive merges, rotations and buffer for the whole entry (about 2.5 KB).
void SortNewestFirst(std::vector<HistoryEntry>& entries) {
    const std::size_t n = entries.size();
    std::vector<std::size_t> order(n);
    std::vector<std::size_t> merged(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    // Each pass merges neighbouring runs of width positions into runs twice as long. Times 5, 9,
    // 9, 7 give the order 1, 0, 2, 3 after the first pass and 1, 2, 3, 0 after the second: 9, 9,
    // 7, 5, with the equal pair as it was.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t left = 0; left < n; left += 2 * width) {
            // Both bounds are cut to n. A last run without a partner gets middle equal to right
            // and is copied as it is.
            const std::size_t middle = std::min(left + width, n);
            const std::size_t right = std::min(left + 2 * width, n);
            std::size_t a = left;
            std::size_t b = middle;
            for (std::size_t out = left; out < right; ++out) {
                // The left run's entry first unless the right one is newer: equal times keep their order.
                const bool bTakeRight = b < right && (a == middle || entries[order[b]].time > entries[order[a]].time);
                merged[out] = bTakeRight ? order[b++] : order[a++];
            }
        }
        // After the swap, order holds the latest pass and merged is scratch space for the next
        // one.
        order.swap(merged);
    }
    std::vector<HistoryEntry> sorted;
    sorted.reserve(n);
    for (const std::size_t i : order) {
        // Each position occurs once in order, so no entry is moved from twice.
        sorted.push_back(std::move(entries[i]));
    }
    entries.swap(sorted);
}

// Takes the first match, which is the latest only in a list sorted newest first. The pointer
// refers into history.entries and is lost when that vector changes; it is null when there is no
// such entry.
const HistoryEntry* LastServiceChange(const ChangeHistory& history) {
    for (const HistoryEntry& entry : history.entries) {
        if (entry.kind == HistoryEntryKind::ServiceStartType) {
            return &entry;
        }
    }
    return nullptr;
}

// The Z is only appended and nothing is converted, so time must already be UTC.
std::string IsoUtcTime(std::int64_t time) {
    std::string text = CivilTimeText(time, 'T', true);
    text += 'Z';
    return text;
}

std::string MinuteText(std::int64_t localTime) {
    return CivilTimeText(localTime, ' ', false);
}

// A log that could not be read gets only its problem. Otherwise damage takes precedence over the
// limit, and a search with neither is worded as covering the period: "the System log: 0 records of
// the last 30 days" when nothing was scanned, since oldestSeen is then unset.
std::string DescribeSearch(const LogSearch& search, std::uint32_t nDays) {
    std::string text = "the ";
    AppendParts(text, search.logName, " log");
    if (!search.problem.empty()) {
        AppendParts(text, " could not be read (", search.problem, ")");
        return text;
    }
    text += ": ";
    AppendDecimal(text, search.nScanned);
    text += search.nScanned == 1 ? " record" : " records";
    if (search.oldestSeen) {
        text += " back to ";
        text += CivilTimeText(*search.oldestSeen, ' ', false);
        text += " UTC";
    }
    if (search.bDamaged) {
        AppendParts(text, ", stopped at a damaged record (", search.damage, ")");
    } else if (search.bLimitReached) {
        text += ", stopped at the search limit (";
        AppendDecimal(text, kMaxScannedRecords);
        text += " records or ";
        AppendDecimal(text, kMaxScanMilliseconds / 1000);
        text += " seconds) before the start of the last ";
        AppendDecimal(text, nDays);
        text += " days";
    } else {
        text += " of the last ";
        AppendDecimal(text, nDays);
        text += nDays == 1 ? " day" : " days";
    }
    return text;
}

}  // namespace kestrava
