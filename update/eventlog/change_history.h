// The machine's own record of changes to Automatic Updates, as one
// timeline: the Service Control Manager's start-type changes of the Windows
// Update service (System log, event 7040) and Kestrava's own change events
// (Application log). Built from parsed records, newest first, within a
// bounded search. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/eventlog/event_record.h"

namespace kestrava {

inline constexpr char kServiceControlManagerSource[] = "Service Control Manager";
inline constexpr std::uint16_t kServiceStartTypeChangedEventId = 7040;

// How far a search looks by default, and the most it reads of one log
// whatever the period: a log of any size is left after this many records
// or this long.
inline constexpr std::uint32_t kDefaultHistoryDays = 30;
inline constexpr std::uint32_t kMaxHistoryDays = 3650;
inline constexpr std::size_t kMaxScannedRecords = 50000;
inline constexpr std::uint32_t kMaxScanMilliseconds = 3000;

// A search leaves a log only after this many records in a row older than
// the period, not at the first: a log is in the order of writing, and a
// clock once set back (a machine that starts with its clock reset, until
// it sets its time) leaves records that look old among recent ones. Such a
// start writes tens, at most a few hundred records before the time is
// right again; the run costs little next to kMaxScannedRecords.
inline constexpr std::size_t kOldRecordsToLeaveLog = 1000;

// The most accounts a history looks up by SID, each once: a real history
// names few accounts (the system, a few administrators); forged records
// that each name another SID get their SIDs shown, not a look-up each.
inline constexpr std::size_t kMaxAccountLookups = 32;

enum class HistoryEntryKind : std::uint8_t { ServiceStartType, KestravaChange };

// Who wrote an entry's record: a start-type change is the service manager's
// own record in the System log, which ordinary users cannot write; the
// Application log takes entries from any local program under any source
// name, so a Kestrava entry is what a program writing as "Kestrava"
// recorded, its account included.
struct HistoryEntry {
    HistoryEntryKind kind = HistoryEntryKind::ServiceStartType;
    std::int64_t time = 0;  // when the log wrote it, seconds since 1970-01-01 UTC
    std::string localTime;  // "2026-12-03 03:14", the reader's local time of it
    // DOMAIN\user of the record's SID, or the SID where it was not looked up
    // or does not resolve; empty when the record carries no SID (never
    // taken from the record's strings, which its writer chose)
    std::u16string account;
    std::string sid;        // "S-1-5-18"; empty when the record carries none
    std::uint16_t wEventId = 0;
    std::u16string action;  // a Kestrava change: "enable", "disable", "defaults"
    std::u16string from;    // the start type, or the values, before (as the log wrote them)
    std::u16string to;      // ... and after
};

// Whether a record checked in place may be one either keeper keeps: a
// start-type change by the service manager, or any record of Kestrava's
// source; only those are worth copying.
bool MayBeKept(const std::uint8_t* data, const EventRecordLayout& layout);

// Whether a record is a start-type change of the Windows Update service:
// by its key name where the record has a fourth string, by the display
// name the service manager reports now where it has three.
bool IsUpdateServiceStartChange(const EventRecord& record, const std::u16string& displayName);

// Whether a record is one of Kestrava's own events of the history.
bool IsKestravaHistoryEvent(const EventRecord& record);

// The entry of a matching record; account is the SID's text until the
// reader looks it up.
HistoryEntry MakeHistoryEntry(const EventRecord& record);

// What a search keeps of a record: adds its entry to entries and says
// true where it matches. KeepServiceChange keeps the Windows Update
// service's start-type changes only (all the status needs);
// KeepHistoryRecord those and Kestrava's own events (the history). Two
// functions, so that a program that needs only the first does not carry
// the reading of Kestrava's events.
using RecordKeeper = bool (*)(const EventRecord& record, const std::u16string& displayName,
                              std::vector<HistoryEntry>& entries);
bool KeepServiceChange(const EventRecord& record, const std::u16string& displayName,
                       std::vector<HistoryEntry>& entries);
bool KeepHistoryRecord(const EventRecord& record, const std::u16string& displayName,
                       std::vector<HistoryEntry>& entries);

// How one log was searched.
struct LogSearch {
    std::string logName;             // "System", "Application"
    std::string problem;             // why it could not be opened or read; empty when it could
    std::size_t nScanned = 0;        // records looked at
    std::optional<std::int64_t> oldestSeen;  // the earliest time of the records looked at
    bool bLimitReached = false;      // left at the record or time limit before the period's start
    bool bDamaged = false;           // left at a damaged record
    std::string damage;              // what was wrong with it
};

// Feeds one log's records, newest first, and keeps what keep matches
// within the period. Stops (Add returns false) after kOldRecordsToLeaveLog
// records in a row older than the period, and after kMaxScannedRecords.
// A reader adds the records it checked in place (the layout at data), which
// copies only those that MayBeKept; a record already read may be added as
// it is. Both keep the same.
class LogScan {
public:
    LogScan(std::string logName, std::int64_t now, std::uint32_t days, std::u16string serviceDisplayName,
            RecordKeeper keep = &KeepHistoryRecord);
    bool Add(const EventRecord& record);
    bool Add(const std::uint8_t* data, const EventRecordLayout& layout);
    void SetDamaged(EventRecordProblem problem);
    void SetTimeLimitReached() { m_search.bLimitReached = true; }
    void SetProblem(std::string problem) { m_search.problem = std::move(problem); }
    const LogSearch& Search() const { return m_search; }
    std::vector<HistoryEntry>& Entries() { return m_entries; }

private:
    // Counts a record written at time; true when it lies within the period.
    bool Count(std::int64_t time);
    // Whether the search goes on after the records counted.
    bool GoOn();

    LogSearch m_search;
    std::int64_t m_periodStart;
    std::u16string m_displayName;
    RecordKeeper m_keep;
    std::size_t m_nOldInARow = 0;
    std::vector<HistoryEntry> m_entries;
};

struct ChangeHistory {
    // Made, copied and freed out of line: a status report carries one, and
    // inlined at every report's copy and end its entries' strings would be
    // freed by a copy of the same code each time.
    ChangeHistory();
    ChangeHistory(const ChangeHistory& other);
    ChangeHistory(ChangeHistory&& other) noexcept;
    ChangeHistory& operator=(const ChangeHistory& other);
    ChangeHistory& operator=(ChangeHistory&& other) noexcept;
    ~ChangeHistory();

    std::uint32_t nDays = kDefaultHistoryDays;
    std::vector<LogSearch> searches;   // System, then Application
    std::vector<HistoryEntry> entries; // newest first
    // Entries whose SID was not looked up (kMaxAccountLookups reached, or
    // the search's time up): they show the SID.
    std::size_t nAccountsNotLookedUp = 0;
};

// Both logs' entries in one timeline, newest first (the later record first
// where two share a second).
void SortNewestFirst(std::vector<HistoryEntry>& entries);

// The last start-type change of the service in the history, if any.
const HistoryEntry* LastServiceChange(const ChangeHistory& history);

// "2026-12-03T03:14:00Z"
std::string IsoUtcTime(std::int64_t time);
// "2026-12-03 03:14" of a time already in local time
std::string MinuteText(std::int64_t localTime);

// One line on how far a log was searched: "the System log, 120 records
// back to 2026-11-16 10:00 UTC", "... (stopped at the limit of 50000
// records)", "... could not be read: ...".
std::string DescribeSearch(const LogSearch& search, std::uint32_t nDays);

}  // namespace kestrava
