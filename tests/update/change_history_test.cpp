/*
 * Turns test records into bytes and parses them back, then checks which ones count as history,
 * what their entries show and how a search over a log ends. Records pass from a RecordSpec through
 * the parser to the matching functions, to MakeHistoryEntry, or to a LogScan, which filters them,
 * counts them and tells its caller when to stop. The scans get kNow as their clock, so period
 * limits and the dates in expected texts do not depend on the day the tests run. Sorting, date
 * texts and search descriptions are checked on their own, without a scan.
 */
#include "update/eventlog/change_history.h"

#include <gtest/gtest.h>

#include "tests/support/event_record_bytes.h"

namespace kestrava {
namespace {

using test::RecordSpec;

// This is 2026-12-03 04:14 UTC, the minute that the expected search descriptions spell out.
// Changing it means changing those texts too.
constexpr std::int64_t kNow = 1'796'267'640 + 3600;  // an hour after the change

// Goes through the real byte layout, so the tests work on what the parser yields and not on the
// spec. A parse failure is only reported here, because a fatal assertion needs a function that
// returns void; the caller carries on with the record it gets.
EventRecord Parsed(const RecordSpec& spec) {
    const std::vector<std::uint8_t> bytes = test::RecordBytes(spec);
    ParsedEventRecord parsed = ParseEventRecord(bytes.data(), bytes.size());
    EXPECT_EQ(parsed.problem, EventRecordProblem::None);
    return parsed.record;
}

// The strings are, in order, the display name, the old start type, the new start type and, where
// there is a fourth, the service's key name. Source and event ID stay at RecordSpec's defaults,
// which must remain those of a start-type change, as the matching cases below do not set them.
RecordSpec StartChange(std::vector<std::string> strings, std::uint32_t dwTime = 1'796'267'640) {
    RecordSpec spec;
    spec.dwTime = dwTime;
    spec.sid = test::LocalSystemSid();
    spec.strings = std::move(strings);
    return spec;
}

// Which records are the service's start-type changes: by the key name in
// the fourth string, by today's display name where there are three.
TEST(ChangeHistoryTest, MatchesTheUpdateServicesStartTypeChangesOnly) {
    // The strings are those of a case that matches, so only the event ID can make this record
    // fail.
    RecordSpec otherId = StartChange({"Windows Update", "disabled", "demand start", "wuauserv"});
    otherId.dwEventId = 7036;
    RecordSpec otherSource = StartChange({"Windows Update", "disabled", "demand start", "wuauserv"});
    // Begins with the real source name, so a comparison that stopped at the end of that name would
    // let it through.
    otherSource.source = "Service Control Manager Imitation";
    // With four strings the key name alone decides: display name "x" matches with WUAUSERV, while
    // "Windows Update" with the key name bits does not. The display name counts only when the
    // fourth string is missing, and then in any case of letters.
    const struct {
        const char* what;
        RecordSpec spec;
        bool bMatches;
    } cases[] = {
        {"four strings, key name", StartChange({"Windows Update", "disabled", "demand start", "wuauserv"}), true},
        {"four strings, key name in capitals", StartChange({"x", "disabled", "auto start", "WUAUSERV"}), true},
        {"four strings, another service", StartChange({"Windows Update", "disabled", "auto start", "bits"}), false},
        {"three strings, today's display name", StartChange({"windows update", "disabled", "demand start"}), true},
        {"three strings, another display name", StartChange({"Print Spooler", "disabled", "auto start"}), false},
        {"two strings", StartChange({"Windows Update", "disabled"}), false},
        {"another event ID", otherId, false},
        {"another source", otherSource, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsUpdateServiceStartChange(Parsed(c.spec), u"Windows Update"), c.bMatches);
    }
    // With no display name known, three strings never match.
    EXPECT_FALSE(IsUpdateServiceStartChange(Parsed(StartChange({"", "disabled", "auto start"})), u""));
}

// An event of Kestrava's own is known by its source together with the low 16 bits of its event ID.
// The start types given to KestravaEventSpec come back at the end of the before and after texts.
TEST(ChangeHistoryTest, KestravaEventsAreReadByTheirIdTable) {
    const EventRecord change = Parsed(test::KestravaEventSpec(1'796'267'640, "disable", "manual", "disabled"));
    EXPECT_TRUE(IsKestravaHistoryEvent(change));
    const HistoryEntry entry = MakeHistoryEntry(change);
    EXPECT_EQ(entry.kind, HistoryEntryKind::KestravaChange);
    EXPECT_EQ(entry.wEventId, 1000);
    EXPECT_EQ(entry.sid, "S-1-5-18");
    EXPECT_EQ(AsciiShown(entry.action), "disable");
    EXPECT_EQ(AsciiShown(entry.from), "NoAutoUpdate absent, AUOptions absent, NoAutoRebootWithLoggedOnUsers absent, "
                                      "service start manual");
    EXPECT_EQ(AsciiShown(entry.to), "NoAutoUpdate 1, AUOptions 3, NoAutoRebootWithLoggedOnUsers 1, "
                                    "service start disabled");

    // Each event that records a change is read, by the number Event Viewer
    // shows; the guard's back-off warning (1008) records none.
    for (const std::uint32_t dwEventId : {0x400003E8u, 0x400003E9u, 0xC00003EAu, 0x800003EBu, 0xC00003ECu,
                                          0x800003EDu, 0x800003EEu, 0x400003EFu, 0x800003F0u, 0x000003E8u}) {
        SCOPED_TRACE(dwEventId);
        RecordSpec spec = test::KestravaEventSpec(1'796'267'640, "disable", "manual", "disabled");
        spec.dwEventId = dwEventId;
        // The mask drops the severity bits: 0x800003F0 becomes 0x3F0, which is 1008, the one ID
        // here that must be refused. 0x000003E8 has no severity bits at all and is still read as
        // 1000.
        EXPECT_EQ(IsKestravaHistoryEvent(Parsed(spec)), (dwEventId & 0xFFFF) != 1008);
    }

    // 999 lies just below the lowest ID accepted above. The valid ID is then put back, so that the
    // second check fails on the source name alone, which is one character too long.
    RecordSpec notOurs = test::KestravaEventSpec(1'796'267'640, "disable", "manual", "disabled");
    notOurs.dwEventId = 999;
    EXPECT_FALSE(IsKestravaHistoryEvent(Parsed(notOurs)));
    notOurs.dwEventId = 0x400003E8;
    notOurs.source = "Kestrava2";
    EXPECT_FALSE(IsKestravaHistoryEvent(Parsed(notOurs)));
}

// A change of the controls shows their values before and after, not the
// Automatic Updates values it left alone.
TEST(ChangeHistoryTest, AControlsChangeShowsTheControlsValues) {
    RecordSpec spec = test::KestravaEventSpec(1'796'267'640, "pause 35 days", "manual", "manual");
    // String 3 holds the values before the change and string 4 those after it. The entry must show
    // both word for word, which is why the expectations compare with the spec itself.
    spec.strings[3] = "PauseFeatureUpdatesStartTime absent, PauseQualityUpdatesStartTime absent";
    spec.strings[4] = "PauseFeatureUpdatesStartTime 2026-12-18, PauseQualityUpdatesStartTime 2026-12-18";
    // These are the events 1011 to 1016 with their severity bits. Each must be accepted and must
    // take its texts from the same two strings.
    for (const std::uint32_t id : {0x400003F3u, 0x400003F4u, 0xC00003F5u, 0xC00003F6u, 0x800003F7u, 0x800003F8u}) {
        SCOPED_TRACE(id & 0xFFFF);
        spec.dwEventId = id;
        const EventRecord record = Parsed(spec);
        EXPECT_TRUE(IsKestravaHistoryEvent(record));
        const HistoryEntry entry = MakeHistoryEntry(record);
        EXPECT_EQ(AsciiShown(entry.action), "pause 35 days");
        EXPECT_EQ(AsciiShown(entry.from), spec.strings[3]);
        EXPECT_EQ(AsciiShown(entry.to), spec.strings[4]);
    }
}

// A record that names CONTOSO\Administrator in its strings but carries no
// SID names no account: the strings are what its writer chose.
TEST(ChangeHistoryTest, AnAccountComesOnlyFromTheRecordsSid) {
    RecordSpec forged = test::KestravaEventSpec(1'796'267'640, "enable", "disabled", "automatic");
    // String 1 is where the event names an account. Nothing from it may reach the entry, with or
    // without a SID in the record.
    forged.strings[1] = "CONTOSO\\Administrator";
    forged.sid.clear();
    const HistoryEntry unsigned_ = MakeHistoryEntry(Parsed(forged));
    EXPECT_EQ(unsigned_.account, u"");
    EXPECT_EQ(unsigned_.sid, "");
    EXPECT_EQ(AsciiShown(unsigned_.action), "enable");

    // The strings still name the administrator, yet the account becomes the SID's own text. The
    // SID in the record header outranks whatever the strings say.
    forged.sid = test::LocalSystemSid();
    const HistoryEntry withSid = MakeHistoryEntry(Parsed(forged));
    EXPECT_EQ(withSid.account, u"S-1-5-18");  // until the reader looks it up
    EXPECT_EQ(withSid.sid, "S-1-5-18");
}

// The scan keeps what matches within the period, newest first as fed, and
// leaves the log only after 1000 records in a row before the period, or at
// the record limit.
TEST(ChangeHistoryTest, TheScanLeavesAfterARunOfOldRecordsAndAtItsLimit) {
    // The period is one day, so a record counts as old when its time is before kNow - 86400. No
    // keeper is passed, and the default one keeps the service's start-type changes.
    LogScan scan("System", kNow, 1, u"Windows Update");
    EXPECT_TRUE(scan.Add(Parsed(StartChange({"Windows Update", "disabled", "demand start"}, kNow - 60))));
    EXPECT_TRUE(scan.Add(Parsed(StartChange({"Print Spooler", "disabled", "auto start"}, kNow - 120))));
    // Exactly 86400 seconds back is still inside the period: this record is one of the three
    // entries expected below.
    EXPECT_TRUE(scan.Add(Parsed(StartChange({"Windows Update", "demand start", "disabled"}, kNow - 86400))));
    // A clock once set back: 999 records that look a year old, then recent
    // ones again.
    const EventRecord old = Parsed(StartChange({"Windows Update", "auto start", "demand start"}, kNow - 365 * 86400));
    for (int i = 0; i < 999; ++i) {
        ASSERT_TRUE(scan.Add(old)) << i;
    }
    // A single record within the period sets the run of old ones back to zero. Without that, the
    // next old record would be the 1000th and would end the search too early.
    EXPECT_TRUE(scan.Add(Parsed(StartChange({"Windows Update", "auto start", "disabled"}, kNow - 86400))));
    // Now 1000 in a row: the 1000th ends the search.
    for (int i = 0; i < 999; ++i) {
        ASSERT_TRUE(scan.Add(old)) << i;
    }
    // False means "stop feeding", not "record refused": this record is still counted in nScanned.
    EXPECT_FALSE(scan.Add(old));
    ASSERT_EQ(scan.Entries().size(), 3u);
    EXPECT_EQ(AsciiShown(scan.Entries()[0].to), "demand start");
    EXPECT_EQ(AsciiShown(scan.Entries()[2].to), "disabled");
    EXPECT_EQ(scan.Entries()[2].time, kNow - 86400);
    // Records that are not kept count as well: 3 + 999 + 1 + 999 + 1 = 2003.
    EXPECT_EQ(scan.Search().nScanned, 2003u);
    EXPECT_FALSE(scan.Search().bLimitReached);
    EXPECT_EQ(DescribeSearch(scan.Search(), 1), "the System log: 2003 records back to 2025-12-03 04:14 UTC of the "
                                                "last 1 day");

    // The record lies within the period and is about another service, so neither a run of old
    // records nor a full list can end this scan. Only the record limit is left.
    LogScan big("Application", kNow, 30, u"");
    const EventRecord other = Parsed(StartChange({"Print Spooler", "disabled", "auto start"}, kNow));
    std::size_t nAdded = 0;
    while (big.Add(other)) {
        ++nAdded;
        // Ends the test if Add never returns false, which would otherwise loop for good. The call
        // that reaches the limit returns false and is not counted here, so nAdded stops at 49999
        // while nScanned is 50000.
        ASSERT_LT(nAdded, kMaxScannedRecords);
    }
    EXPECT_EQ(big.Search().nScanned, kMaxScannedRecords);
    EXPECT_TRUE(big.Search().bLimitReached);
    EXPECT_EQ(DescribeSearch(big.Search(), 30),
              "the Application log: 50000 records back to 2026-12-03 04:14 UTC, stopped at the search limit (50000 "
              "records or 3 seconds) before the start of the last 30 days");
}

// The status's search keeps the service's start-type changes only; the
// history's keeps Kestrava's own events as well.
TEST(ChangeHistoryTest, TheServiceSearchKeepsOnlyStartTypeChanges) {
    const EventRecord serviceChange = Parsed(StartChange({"Windows Update", "disabled", "auto start"}, kNow - 60));
    const EventRecord ours = Parsed(test::KestravaEventSpec(kNow - 120, "disable", "manual", "disabled"));
    LogScan status("System", kNow, 1, u"Windows Update", &KeepServiceChange);
    LogScan history("System", kNow, 1, u"Windows Update", &KeepHistoryRecord);
    // Both scans are fed the same two records and must both count two. The keeper changes what is
    // kept, not what is counted or when the scan stops.
    for (LogScan* scan : {&status, &history}) {
        EXPECT_TRUE(scan->Add(serviceChange));
        EXPECT_TRUE(scan->Add(ours));
        EXPECT_EQ(scan->Search().nScanned, 2u);
    }
    ASSERT_EQ(status.Entries().size(), 1u);
    EXPECT_EQ(status.Entries()[0].kind, HistoryEntryKind::ServiceStartType);
    EXPECT_EQ(AsciiShown(status.Entries()[0].from), "disabled");
    EXPECT_EQ(AsciiShown(status.Entries()[0].to), "auto start");
    EXPECT_EQ(status.Entries()[0].sid, "S-1-5-18");
    EXPECT_EQ(status.Entries()[0].time, kNow - 60);
    ASSERT_EQ(history.Entries().size(), 2u);
    EXPECT_EQ(history.Entries()[0].kind, HistoryEntryKind::ServiceStartType);
    EXPECT_EQ(history.Entries()[1].kind, HistoryEntryKind::KestravaChange);
    EXPECT_EQ(AsciiShown(history.Entries()[1].action), "disable");
}

// A reader adds records checked where they lie and copies only those that
// may be kept: for any record, that keeps exactly what adding the record
// read whole keeps, for both searches (names in any case, near misses,
// other IDs, records before the period).
TEST(ChangeHistoryTest, RecordsCheckedInPlaceKeepWhatWholeRecordsKeep) {
    RecordSpec otherId = StartChange({"Windows Update", "disabled", "auto start", "wuauserv"}, kNow - 60);
    otherId.dwEventId = 7036;
    RecordSpec capitals = StartChange({"Windows Update", "disabled", "auto start", "wuauserv"}, kNow - 60);
    capitals.source = "SERVICE CONTROL MANAGER";
    // The two near misses differ from the accepted source by one letter at the end, one longer and
    // one shorter. They catch a comparison in place that ignores the length of either name.
    RecordSpec longer = capitals;
    longer.source = "Service Control Managers";
    RecordSpec shorter = capitals;
    shorter.source = "Service Control Manage";
    RecordSpec oursInCapitals = test::KestravaEventSpec(kNow - 60, "enable", "disabled", "manual");
    oursInCapitals.source = "KESTRAVA";
    RecordSpec oursWithOtherStrings = test::KestravaEventSpec(kNow - 60, "enable", "disabled", "manual");
    // Drops the before and after texts. The event still belongs in the history, so building its
    // entry has to cope with strings that are not there.
    oursWithOtherStrings.strings.resize(3);
    RecordSpec ourGuardsWarning = test::KestravaEventSpec(kNow - 60, "keep", "disabled", "disabled");
    ourGuardsWarning.dwEventId = 0x800003F0;
    RecordSpec notOurs = test::KestravaEventSpec(kNow - 60, "enable", "disabled", "manual");
    notOurs.source = "Kestrav";
    const struct {
        const char* what;
        RecordSpec spec;
        // Expected for the history search only. For the status search the test asks just that both
        // ways of adding agree.
        std::size_t nKeptByTheHistory;
    } cases[] = {
        {"a start-type change of the service", StartChange({"Windows Update", "disabled", "auto start", "wuauserv"}, kNow - 60), 1},
        {"three strings, today's display name", StartChange({"windows update", "disabled", "auto start"}, kNow - 60), 1},
        {"another service", StartChange({"Print Spooler", "disabled", "auto start", "spooler"}, kNow - 60), 0},
        {"another event ID", otherId, 0},
        {"the source in capitals", capitals, 1},
        {"a longer source", longer, 0},
        {"a shorter source", shorter, 0},
        {"before the period", StartChange({"Windows Update", "disabled", "auto start", "wuauserv"}, kNow - 2 * 86400), 0},
        {"a change of ours", test::KestravaEventSpec(kNow - 60, "enable", "disabled", "manual"), 1},
        {"ours in capitals", oursInCapitals, 1},
        {"ours with three strings", oursWithOtherStrings, 1},
        {"our guard's back-off warning", ourGuardsWarning, 0},
        {"a source one letter short of ours", notOurs, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = test::RecordBytes(c.spec);
        // The layout describes these bytes, and the scan reads from them when it adds in place, so
        // the vector has to live until the last Add of this round.
        const EventRecordLayout layout = CheckEventRecord(bytes.data(), bytes.size());
        ASSERT_EQ(layout.problem, EventRecordProblem::None);
        for (const RecordKeeper keep : {&KeepServiceChange, &KeepHistoryRecord}) {
            LogScan whole("System", kNow, 1, u"Windows Update", keep);
            LogScan inPlace("System", kNow, 1, u"Windows Update", keep);
            EXPECT_TRUE(whole.Add(Parsed(c.spec)));
            EXPECT_TRUE(inPlace.Add(bytes.data(), layout));
            ASSERT_EQ(inPlace.Entries().size(), whole.Entries().size());
            EXPECT_EQ(inPlace.Search().nScanned, 1u);
            EXPECT_EQ(inPlace.Search().oldestSeen, whole.Search().oldestSeen);
            for (std::size_t i = 0; i < whole.Entries().size(); ++i) {
                EXPECT_EQ(inPlace.Entries()[i].from, whole.Entries()[i].from);
                EXPECT_EQ(inPlace.Entries()[i].to, whole.Entries()[i].to);
                EXPECT_EQ(inPlace.Entries()[i].sid, whole.Entries()[i].sid);
            }
        }
        // Agreement alone would also hold if both ways dropped everything, so the number kept is
        // checked against a fixed value too.
        LogScan history("System", kNow, 1, u"Windows Update", &KeepHistoryRecord);
        history.Add(bytes.data(), layout);
        EXPECT_EQ(history.Entries().size(), c.nKeptByTheHistory);
    }
}

// The entries arrive as two runs, each newest first, as if one log had been appended to another:
// 1000, 500, then 2000, 700. Sorting has to interleave them.
TEST(ChangeHistoryTest, TheTimelineIsNewestFirstAcrossBothLogs) {
    ChangeHistory history;
    history.entries.push_back(MakeHistoryEntry(Parsed(StartChange({"w", "disabled", "demand start", "wuauserv"},
                                                                    1000))));
    history.entries.push_back(MakeHistoryEntry(Parsed(StartChange({"w", "demand start", "disabled", "wuauserv"},
                                                                    500))));
    history.entries.push_back(MakeHistoryEntry(Parsed(test::KestravaEventSpec(2000, "enable", "x", "y"))));
    history.entries.push_back(MakeHistoryEntry(Parsed(test::KestravaEventSpec(700, "disable", "x", "y"))));
    SortNewestFirst(history.entries);
    std::vector<std::int64_t> times;
    for (const HistoryEntry& entry : history.entries) {
        times.push_back(entry.time);
    }
    EXPECT_EQ(times, (std::vector<std::int64_t>{2000, 1000, 700, 500}));
    ASSERT_NE(LastServiceChange(history), nullptr);
    // The newest entry, at 2000, is a Kestrava event and is passed over. With no start-type change
    // in the history the result is null, so callers must test it before use.
    EXPECT_EQ(LastServiceChange(history)->time, 1000);
    EXPECT_EQ(LastServiceChange(ChangeHistory{}), nullptr);
}

TEST(ChangeHistoryTest, EntriesOfTheSameSecondKeepTheirOrder) {
    std::vector<HistoryEntry> entries;
    for (const char* action : {"enable", "disable", "defaults"}) {
        entries.push_back(MakeHistoryEntry(Parsed(test::KestravaEventSpec(900, action, "x", "y"))));
    }
    entries.push_back(MakeHistoryEntry(Parsed(test::KestravaEventSpec(950, "enable", "x", "y"))));
    SortNewestFirst(entries);
    std::vector<std::u16string> actions;
    for (const HistoryEntry& entry : entries) {
        actions.push_back(entry.action);
    }
    // Three entries share second 900 and must stay in the order they were added, which calls for a
    // stable sort. The entry at 950 came last and moves to the front.
    EXPECT_EQ(actions, (std::vector<std::u16string>{u"enable", u"enable", u"disable", u"defaults"}));
    EXPECT_EQ(entries[0].time, 950);
}

TEST(ChangeHistoryTest, TimesAreWrittenInIso8601Utc) {
    EXPECT_EQ(IsoUtcTime(1'796'267'640), "2026-12-03T03:14:00Z");
    EXPECT_EQ(IsoUtcTime(0), "1970-01-01T00:00:00Z");
    // Times before 1970 need division that rounds down. Plain integer division puts -1 on day 0
    // with a negative time of day; rounding down gives day -1 and second 86399, which is 23:59:59.
    EXPECT_EQ(IsoUtcTime(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(IsoUtcTime(951'825'599), "2000-02-29T11:59:59Z");
    // The largest value a 32-bit record time can hold.
    EXPECT_EQ(IsoUtcTime(4'294'967'295), "2106-02-07T06:28:15Z");
    EXPECT_EQ(MinuteText(1'796'267'640), "2026-12-03 03:14");
}

TEST(ChangeHistoryTest, DescribesASearchThatCouldNotBeDoneOrWasCut) {
    LogSearch search;
    search.logName = "System";
    search.problem = "error 5: Access is denied";
    // A problem replaces the whole description: neither a count nor a period is given.
    EXPECT_EQ(DescribeSearch(search, 30), "the System log could not be read (error 5: Access is denied)");
    search.problem.clear();
    // With oldestSeen unset there is no "back to" date, and the text goes straight on to the
    // period.
    EXPECT_EQ(DescribeSearch(search, 30), "the System log: 0 records of the last 30 days");
    search.nScanned = 1;
    search.bDamaged = true;
    search.damage = EventRecordProblemText(EventRecordProblem::BadSid);
    EXPECT_EQ(DescribeSearch(search, 30),
              "the System log: 1 record, stopped at a damaged record (the record's user SID lies outside it or is "
              "not a SID)");
}

}  // namespace
}  // namespace kestrava
