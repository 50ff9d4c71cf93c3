/*
 * Pins the exact text and JSON made from a change history. The tests build on one sample with two
 * entries and two searched logs, then trim or replace it to reach the notes and the singular
 * wording. JSON goes through two helpers that also hand it to the schema check, so the strings
 * compared here are the ones checked there.
 */
#include "cli/history_format.h"

#include "tests/schemas/json_documents.h"

#include <gtest/gtest.h>

namespace kestrava::cli {
namespace {

// One readable log and one that failed, with an entry of each kind. The local times are an hour
// ahead of UTC: 1'796'267'640 is 03:14:00Z, while localTime says 04:14. The text output shows
// localTime and the JSON shows time, so a mix-up of the two fails a test.
ChangeHistory SampleHistory() {
    ChangeHistory history;
    history.searches.push_back(LogSearch{"System", "", 3, 1'796'200'000, false, false, ""});
    history.searches.push_back(LogSearch{"Application", "error 5: Access is denied", 0, std::nullopt, false, false, ""});
    HistoryEntry service;
    service.time = 1'796'267'640;
    service.localTime = "2026-12-03 04:14";
    service.account = u"NT AUTHORITY\\SYSTEM";
    service.sid = "S-1-5-18";
    service.wEventId = 7040;
    service.from = u"disabled";
    service.to = u"demand start";
    HistoryEntry ours;
    ours.kind = HistoryEntryKind::KestravaChange;
    ours.time = 1'796'260'000;
    ours.localTime = "2026-12-03 02:06";
    ours.account = u"HOST\\adm\u00efn \"x\"";
    ours.wEventId = 1000;
    ours.action = u"disable";
    ours.from = u"service start manual";
    ours.to = u"service start disabled\x1b";
    // Already newest first, the order in which both formats are expected to list them.
    history.entries = {service, ours};
    return history;
}

// history --json as kestravac prints it, handed to the schema check.
std::string HistoryJson(const ChangeHistory& history) {
    std::string json = FormatHistoryJson(history);
    test::HandToSchemaCheck(test::JsonSchema::History, json);
    return json;
}

// status's "last_service_change", handed to the schema check.
std::string LastChangeJson(const ChangeHistory* history) {
    std::string json = LastServiceChangeJson(history);
    test::HandToSchemaCheck(test::JsonSchema::LastServiceChange, json);
    return json;
}

TEST(HistoryFormatTest, TextIsOneTimelineNewestFirstWithTheSearchSaid) {
    EXPECT_EQ(FormatHistoryText(SampleHistory()),
              "Changes to Automatic Updates in the last 30 days, newest first:\n"
              "2026-12-03 04:14  Windows Update service start type: disabled -> demand start, by NT AUTHORITY\\SYSTEM\n"
              "2026-12-03 02:06  A program writing as \"Kestrava\" recorded: disable (event 1000), by "
              "HOST\\adm\\u00efn \"x\"\n"
              "    before: service start manual\n"
              "    after:  service start disabled\\u001b\n"
              "Searched: the System log: 3 records back to 2026-12-02 08:26 UTC of the last 30 days; the "
              "Application log could not be read (error 5: Access is denied).\n"
              "Note: the Application log could not be read (error 5: Access is denied); its changes are not "
              "shown.\n"
              "Note: any local program can write to the Application log under the name \"Kestrava\": its entries, "
              "their accounts included, are what that program says, not proof.\n");

    // Only the System log's entries, some SIDs not looked up.
    ChangeHistory system = SampleHistory();
    // Drops the entry recorded under the program's name. The warning that any program can write
    // such entries must go with it, although the failed Application search is still in the
    // history.
    system.entries.pop_back();
    system.nAccountsNotLookedUp = 2;
    const std::string text = FormatHistoryText(system);
    EXPECT_EQ(text.find("any local program"), std::string::npos) << text;
    EXPECT_NE(text.find("\nNote: 2 entries show a SID, not an account: the search looks up at most 32 accounts, "
                        "within its time limit.\n"),
              std::string::npos)
        << text;

    // One day takes the singular "day", and a search without an oldest record leaves out the "back
    // to" part. The sample never sets nDays, so its "30 days" is the default.
    ChangeHistory empty;
    empty.nDays = 1;
    empty.searches.push_back(LogSearch{"System", "", 0, std::nullopt, false, false, ""});
    EXPECT_EQ(FormatHistoryText(empty),
              "Changes to Automatic Updates in the last 1 day, newest first:\n"
              "No change is recorded in this period.\n"
              "Searched: the System log: 0 records of the last 1 day.\n");
}

TEST(HistoryFormatTest, JsonHasStableKeysUtcTimesAndEscapedText) {
    EXPECT_EQ(HistoryJson(SampleHistory()), R"({
  "days": 30,
  "searches": [
    {"log": "System", "readable": true, "problem": null, "records_scanned": 3, "oldest_scanned": "2026-12-02T08:26:40Z", "limit_reached": false, "damaged_record": null},
    {"log": "Application", "readable": false, "problem": "error 5: Access is denied", "records_scanned": 0, "oldest_scanned": null, "limit_reached": false, "damaged_record": null}
  ],
  "accounts_not_looked_up": 0,
  "entries": [
    {"time": "2026-12-03T03:14:00Z", "kind": "service_start_type", "recorded_by": "system", "event_id": 7040, "account": "NT AUTHORITY\\SYSTEM", "sid": "S-1-5-18", "action": null, "from": "disabled", "to": "demand start"},
    {"time": "2026-12-03T01:06:40Z", "kind": "kestrava_change", "recorded_by": "program_named_kestrava", "event_id": 1000, "account": "HOST\\adm\u00efn \"x\"", "sid": null, "action": "disable", "from": "service start manual", "to": "service start disabled\u001b"}
  ]
}
)");
    // No history at all gives JSON's null, not an empty object.
    EXPECT_EQ(LastChangeJson(nullptr), "null");
    const ChangeHistory history = SampleHistory();
    // The service's entry is the one reported, in a shorter form than in the history: no kind,
    // event ID or action.
    EXPECT_EQ(LastChangeJson(&history),
              R"({"time": "2026-12-03T03:14:00Z", "account": "NT AUTHORITY\\SYSTEM", "sid": "S-1-5-18", "from": "disabled", "to": "demand start"})");
}

}  // namespace
}  // namespace kestrava::cli
