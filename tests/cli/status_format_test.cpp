// What kestravac prints: the detailed status as text and as JSON, and the
// lines of a change.
#include "cli/status_format.h"

#include "common/civil_time.h"
#include "tests/schemas/json_documents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace kestrava::cli {
namespace {

// Builds a value that is present, from raw bytes as the registry would hold them. Type and length
// are not checked against each other, which lets the tests make a REG_DWORD of two bytes or a
// string without a terminator.
StoredValue Value(std::uint32_t dwType, std::initializer_list<std::uint8_t> bytes) {
    return StoredValue{true, dwType, std::vector<std::uint8_t>(bytes)};
}

// Stores the number low byte first, as REG_DWORD does: 365 is 0x16D and becomes 6D 01 00 00.
StoredValue Dword(std::uint32_t number) {
    return Value(kRegDword, {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)});
}

// Sets only the start type and the state. The delayed start is left unset, which is why the JSON
// expected below has "delayed_start": null for such a service.
ServiceFacts Service(std::uint32_t startType, std::uint32_t state) {
    ServiceFacts service;
    service.presence = ServicePresence::Present;
    service.startType = startType;
    service.currentState = state;
    return service;
}

// status --json as kestravac prints it, handed to the schema check.
std::string StatusJson(const StatusReport& report, const std::vector<StatusNote>& notes,
                       const std::vector<PolicySource>& sources, const GuardFacts& guard) {
    std::string json = FormatStatusJson(report, notes, sources, guard);
    test::HandToSchemaCheck(test::JsonSchema::Status, json);
    return json;
}

// Policy off, but Windows has set the service to start again; AUOptions
// stored as a string.
StatusReport RestoredServiceReport() {
    StatusReport report;
    report.on = false;
    report.policyRead = false;
    report.policy.bKeyExists = true;
    // The order is fixed: NoAutoUpdate, AUOptions, NoAutoRebootWithLoggedOnUsers. The last is a
    // default StoredValue, which counts as absent.
    report.policy.values = {Dword(1), Value(kRegSz, {'3', 0, 0, 0}), StoredValue{}};
    report.service = Service(kServiceDemandStart, kServiceRunning);
    // The System log's record of who set it back.
    ChangeHistory history;
    history.searches.push_back(LogSearch{"System", "", 12, 1'796'000'000, false, false, ""});
    HistoryEntry change;
    // The time is 2026-12-03 03:14 UTC, and localTime is the same moment one hour ahead. Both are
    // given, so the expected output does not depend on the time zone of the test machine: the text
    // report prints localTime, and the JSON prints the UTC time.
    change.time = 1'796'267'640;
    change.localTime = "2026-12-03 04:14";
    change.account = u"NT AUTHORITY\\SYSTEM";
    change.sid = "S-1-5-18";
    change.wEventId = 7040;
    change.from = u"disabled";
    change.to = u"demand start";
    history.entries.push_back(change);
    report.serviceHistory = history;
    return report;
}

TEST(StatusFormatTest, DescribesEachKindOfStoredValue) {
    const struct {
        StoredValue value;
        const char* text;
    } cases[] = {
        {StoredValue{}, "absent"},
        {Dword(0), "0"},
        {Dword(4294967295u), "4294967295"},
        {Value(kRegSz, {'1', 0, 0, 0}), "REG_SZ \"1\""},
        {Value(kRegSz, {'1', 0}), "REG_SZ \"1\""},  // no terminator stored
        {Value(kRegSz, {'"', 0, '\\', 0, 0xE9, 0, 0x0A, 0}), "REG_SZ \"\\\"\\\\\\u00e9\\u000a\""},
        {Value(kRegExpandSz, {'%', 0, 'x', 0, '%', 0, 0, 0}), "REG_EXPAND_SZ \"%x%\""},
        {Value(kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}), "REG_MULTI_SZ [\"a\", \"b\"]"},
        {Value(kRegBinary, {0x01, 0x00, 0xff}), "REG_BINARY 01 00 ff"},
        {Value(kRegBinary, {}), "REG_BINARY (empty)"},
        {Value(kRegDword, {0x01, 0x00}), "REG_DWORD of 2 bytes 01 00"},
        {Value(kRegQword, {5, 0, 0, 0, 0, 0, 0, 0}), "REG_QWORD 5"},
        {Value(kRegDwordBigEndian, {0, 0, 0, 1}), "REG_DWORD_BIG_ENDIAN 1"},
        {Value(0x42, {0x07}), "type 66 07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeValue(c.value), c.text);
    }
    StoredValue large = Value(kRegBinary, {});
    // A hundred bytes is more than the description shows, so this value has to be cut.
    large.data.assign(100, 0xab);
    const std::string text = DescribeValue(large);
    EXPECT_EQ(text.substr(text.size() - 10), " ab ab ...") << "shortened";
    // After the 10 characters of the type name come 64 bytes at three characters each, a space and
    // two digits, then " ..." with four: 10 + 192 + 4 = 206. The other 36 bytes are left out.
    EXPECT_EQ(text.size(), std::string("REG_BINARY").size() + 64 * 3 + 4);
}

TEST(StatusFormatTest, DescribesTheServiceStartType) {
    ServiceFacts missing;
    missing.presence = ServicePresence::Missing;
    ServiceFacts unreadable;
    unreadable.presence = ServicePresence::Unreadable;
    unreadable.dwError = 5;
    ServiceFacts delayed = Service(kServiceAutoStart, kServiceStopped);
    // Delayed start is a separate flag beside the start type: the words change, but the number in
    // parentheses stays 2.
    delayed.delayedAutoStart = true;

    EXPECT_EQ(DescribeStartType(missing), "missing");
    // The error number is shown so that a service that could not be read is not taken for a
    // missing one.
    EXPECT_EQ(DescribeStartType(unreadable), "could not be read (error 5)");
    EXPECT_EQ(DescribeStartType(Service(kServiceDemandStart, kServiceStopped)), "manual (3)");
    EXPECT_EQ(DescribeStartType(Service(kServiceDisabledStart, kServiceStopped)), "disabled (4)");
    EXPECT_EQ(DescribeStartType(delayed), "automatic, delayed start (2)");
}

TEST(StatusFormatTest, TextShowsVerdictPiecesAndNotes) {
    const StatusReport report = RestoredServiceReport();
    // The whole text is compared, so the order of the lines is part of the contract, as are the
    // lines for absent values. The notes are found by FindStatusNotes and passed in, and they are
    // printed in the order given, after the guard line.
    EXPECT_EQ(FormatStatusText(report, FindStatusNotes(report), GuardFacts{}),
              "Current AutoUpdate Status: DISABLED\n"
              "Updates: off\n"
              "Policy key: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU (64-bit registry view)\n"
              "  NoAutoUpdate: 1\n"
              "  AUOptions: REG_SZ \"3\"\n"
              "  NoAutoRebootWithLoggedOnUsers: absent\n"
              "Controls: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate, absent\n"
              "  PauseFeatureUpdatesStartTime: absent\n"
              "  PauseQualityUpdatesStartTime: absent\n"
              "  DeferFeatureUpdates: absent\n"
              "  DeferFeatureUpdatesPeriodInDays: absent\n"
              "  DeferQualityUpdates: absent\n"
              "  DeferQualityUpdatesPeriodInDays: absent\n"
              "  ExcludeWUDriversInQualityUpdate: absent\n"
              "  TargetReleaseVersion: absent\n"
              "  ProductVersion: absent\n"
              "  TargetReleaseVersionInfo: absent\n"
              "Service wuauserv: manual (3), running\n"
              "Kestrava Guard: not installed\n"
              "Note: The policy turns Automatic Updates off, but the Windows Update service is set to start "
              "again: the System log records a change from disabled to demand start on 2026-12-03 04:14 by NT "
              "AUTHORITY\\SYSTEM.\n"
              "Note: \"AUOptions\" is stored as REG_SZ, not REG_DWORD: the status reads its first bytes, as the "
              "window does, but Windows expects a REG_DWORD and may ignore it.\n");

    // A default report stands for an untouched machine: no policy key, no controls and the verdict
    // ENABLED. Only the service's presence and the registry view are set here.
    StatusReport fresh;
    fresh.service.presence = ServicePresence::Missing;
    // The view appears only as the number in parentheses, before the ", absent" of a missing key.
    fresh.policy.nRegistryView = 32;
    EXPECT_EQ(FormatStatusText(fresh, {}, GuardFacts{}),
              "Current AutoUpdate Status: ENABLED\n"
              "Updates: automatic\n"
              "Policy key: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU (32-bit registry view), "
              "absent\n"
              "  NoAutoUpdate: absent\n"
              "  AUOptions: absent\n"
              "  NoAutoRebootWithLoggedOnUsers: absent\n"
              "Controls: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate, absent\n"
              "  PauseFeatureUpdatesStartTime: absent\n"
              "  PauseQualityUpdatesStartTime: absent\n"
              "  DeferFeatureUpdates: absent\n"
              "  DeferFeatureUpdatesPeriodInDays: absent\n"
              "  DeferQualityUpdates: absent\n"
              "  DeferQualityUpdatesPeriodInDays: absent\n"
              "  ExcludeWUDriversInQualityUpdate: absent\n"
              "  TargetReleaseVersion: absent\n"
              "  ProductVersion: absent\n"
              "  TargetReleaseVersionInfo: absent\n"
              "Service wuauserv: missing\n"
              "Kestrava Guard: not installed\n");
}

// The controls: each value as stored in the text, what Windows makes of them
// in the summary line and under "controls" in JSON; a disabled service's
// cost said once.
TEST(StatusFormatTest, ShowsTheControlsInTheSummaryTheSectionAndJson) {
    StatusReport report;
    report.on = true;
    report.policyRead = true;
    report.policy.values = {Dword(0), Dword(3), Dword(1)};
    report.service = Service(kServiceDemandStart, kServiceStopped);
    ControlFacts& controls = report.controls;
    controls.bKeyExists = true;
    // The day is fixed so that the result does not change with the clock: the pauses below begin
    // on this very day and are still running.
    controls.today = DayNumber({2026, 12, 18});
    // The enumerator is used as the index into the stored values, so its order must match theirs.
    const auto set = [&controls](ControlValue which, StoredValue value) {
        controls.values[static_cast<std::size_t>(which)] = std::move(value);
    };
    set(ControlValue::PauseFeatureStart, StringStoredValue("2026-12-18"));
    set(ControlValue::PauseQualityStart, StringStoredValue("2026-12-18"));
    set(ControlValue::DeferFeature, Dword(1));
    set(ControlValue::DeferFeatureDays, Dword(365));
    set(ControlValue::DeferQuality, Dword(1));
    set(ControlValue::DeferQualityDays, Dword(4));
    set(ControlValue::ExcludeDrivers, Dword(1));
    set(ControlValue::TargetRelease, Dword(1));
    set(ControlValue::ProductVersion, StringStoredValue("Windows 11"));
    set(ControlValue::TargetReleaseInfo, StringStoredValue("24H2"));
    // These are Windows' own reports, kept apart from the start dates: 1 is printed as "paused"
    // and 2 as "resumed". The two differ here so that a mix-up of feature and quality would show.
    controls.pausedFeatureStatus = Dword(1);
    controls.pausedQualityStatus = Dword(2);
    // Differs from the pinned 24H2, so printing one in place of the other would fail.
    controls.installedRelease = "23H2";

    const std::string text = FormatStatusText(report, {}, GuardFacts{});
    // Only the two lines before the policy key are compared. The pause ends 35 days after its
    // start: 13 days from 2026-12-18 to the end of December and 22 in January give 2027-01-22.
    // With equal start dates, one "paused until" covers both kinds of update, and AUOptions 3 adds
    // "(download)".
    EXPECT_EQ(text.substr(0, text.find("Policy key")),
              "Current AutoUpdate Status: ENABLED\n"
              "Updates: automatic (download); paused until 2027-01-22; feature updates deferred 365 days, quality "
              "updates 4 days; drivers excluded; staying on Windows 11 24H2\n");
    const std::size_t section = text.find("Controls: ");
    // Stops the test here, because substr would throw if given npos as its start.
    ASSERT_NE(section, std::string::npos);
    // The section shows the values as stored, so the dates keep their REG_SZ type and the numbers
    // stand bare, unlike in the summary above.
    EXPECT_EQ(text.substr(section, text.find("Service wuauserv") - section),
              "Controls: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\n"
              "  PauseFeatureUpdatesStartTime: REG_SZ \"2026-12-18\"\n"
              "  PauseQualityUpdatesStartTime: REG_SZ \"2026-12-18\"\n"
              "  DeferFeatureUpdates: 1\n"
              "  DeferFeatureUpdatesPeriodInDays: 365\n"
              "  DeferQualityUpdates: 1\n"
              "  DeferQualityUpdatesPeriodInDays: 4\n"
              "  ExcludeWUDriversInQualityUpdate: 1\n"
              "  TargetReleaseVersion: 1\n"
              "  ProductVersion: REG_SZ \"Windows 11\"\n"
              "  TargetReleaseVersionInfo: REG_SZ \"24H2\"\n");
    EXPECT_EQ(text.find("Microsoft Store"), std::string::npos) << "the service may start";

    const std::string json = StatusJson(report, {}, {}, GuardFacts{});
    // The two leading spaces tie the search to the indentation of a top-level key. The slice then
    // runs to the next such key, "service", which also checks the order of the two.
    const std::size_t start = json.find("  \"controls\": ");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(json.substr(start, json.find("  \"service\": ") - start),
              R"(  "controls": {
    "pause": {"feature_start": "2026-12-18", "quality_start": "2026-12-18", "until": "2027-01-22", "windows_reports": {"feature": "paused", "quality": "resumed"}},
    "defer": {"feature_days": 365, "quality_days": 4},
    "drivers_excluded": true,
    "pin": {"product": "Windows 11", "release": "24H2"},
    "installed_release": "23H2"
  },
)");

    // Invalid values are shown as stored and left out of what Windows does.
    set(ControlValue::DeferFeatureDays, Dword(730));
    set(ControlValue::ProductVersion, StoredValue{});
    set(ControlValue::PauseFeatureStart, StoredValue{});
    set(ControlValue::PauseQualityStart, StringStoredValue("2026-12-01"));
    // The reports now cover the two remaining results: 0 is "not paused", and the unknown 9
    // becomes null instead of a guess.
    controls.pausedFeatureStatus = Dword(0);
    controls.pausedQualityStatus = Dword(9);
    // Disabling the service is what brings the note checked at the end of this test.
    report.service = Service(kServiceDisabledStart, kServiceStopped);
    const std::string other = StatusJson(report, {}, {}, GuardFacts{});
    // The end now counts from the quality start alone: 35 days from 2026-12-01 is 2027-01-05,
    // still ahead of the fixed day 2026-12-18.
    EXPECT_NE(other.find(R"("pause": {"feature_start": null, "quality_start": "2026-12-01", "until": "2027-01-05", "windows_reports": {"feature": "not paused", "quality": null}})"),
              std::string::npos)
        << other;
    // 365 days was accepted above, but 730 is not a valid deferral, so it becomes null while the
    // quality deferral stays.
    EXPECT_NE(other.find(R"("defer": {"feature_days": null, "quality_days": 4})"), std::string::npos) << other;
    // A release without a product still counts as a pin, with the product null.
    EXPECT_NE(other.find(R"("pin": {"product": null, "release": "24H2"})"), std::string::npos) << other;
    const std::string disabled = FormatStatusText(report, {}, GuardFacts{});
    // The text keeps the refused 730 in its section, so a reader can see what is stored although
    // the summary does not mention it.
    EXPECT_NE(disabled.find("  DeferFeatureUpdatesPeriodInDays: 730\n"), std::string::npos) << disabled;
    // With only one kind paused and one kind deferred, the summary names the kind in each part;
    // "feature updates" must not appear in it.
    EXPECT_NE(disabled.find("Updates: automatic (download); quality updates paused until 2027-01-05; quality updates "
                            "deferred 4 days; drivers excluded; staying on 24H2\n"),
              std::string::npos)
        << disabled;
    // No notes were passed in, so the formatter adds this one itself from the service's start
    // type. It does not come from FindStatusNotes.
    EXPECT_NE(disabled.find("\nNote: While the Windows Update service is disabled, the Microsoft Store and winget's "
                            "store source cannot download apps; 'kestravac pause' and 'kestravac defer' hold updates "
                            "back and keep them working.\n"),
              std::string::npos)
        << disabled;
}

TEST(StatusFormatTest, JsonHasTheSameFactsUnderStableKeys) {
    const StatusReport report = RestoredServiceReport();
    // Compares the complete document, so a renamed key, another order or changed spacing fails.
    // Absent facts stay in place as null rather than being left out, and a value's "data" follows
    // its type: the number 1 for REG_DWORD, the string "3" for REG_SZ.
    EXPECT_EQ(StatusJson(report, FindStatusNotes(report), {}, GuardFacts{}),
              R"({
  "status": "disabled",
  "policy": {
    "key": "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU",
    "registry_view": 64,
    "key_exists": true,
    "values": {
      "NoAutoUpdate": {"present": true, "type": "REG_DWORD", "type_code": 4, "size": 4, "data": 1},
      "AUOptions": {"present": true, "type": "REG_SZ", "type_code": 1, "size": 4, "data": "3"},
      "NoAutoRebootWithLoggedOnUsers": {"present": false, "type": null, "type_code": null, "size": null, "data": null}
    }
  },
  "controls": {
    "pause": {"feature_start": null, "quality_start": null, "until": null, "windows_reports": {"feature": null, "quality": null}},
    "defer": {"feature_days": null, "quality_days": null},
    "drivers_excluded": false,
    "pin": null,
    "installed_release": null
  },
  "service": {
    "name": "wuauserv",
    "present": true,
    "error": null,
    "start_type": "manual",
    "start_type_code": 3,
    "delayed_start": null,
    "running": true,
    "state": "running"
  },
  "guard": {"installed": false, "running": false, "put_backs": 0, "last_put_back": null},
  "policy_sources": [],
  "last_service_change": {"time": "2026-12-03T03:14:00Z", "account": "NT AUTHORITY\\SYSTEM", "sid": "S-1-5-18", "from": "disabled", "to": "demand start"},
  "notes": [
    {"code": "policy-off-service-set-to-start", "value": "NoAutoUpdate", "text": "The policy turns Automatic Updates off, but the Windows Update service is set to start again: the System log records a change from disabled to demand start on 2026-12-03 04:14 by NT AUTHORITY\\SYSTEM."},
    {"code": "value-not-dword", "value": "AUOptions", "text": "\"AUOptions\" is stored as REG_SZ, not REG_DWORD: the status reads its first bytes, as the window does, but Windows expects a REG_DWORD and may ignore it."}
  ]
}
)");

    StatusReport unreadable;
    // The presence is left at its default, which is neither present nor missing: with the error
    // set, the JSON says "present": null and "error": 5.
    unreadable.service.dwError = 5;
    unreadable.policy.bKeyExists = true;
    // NoAutoUpdate holds a string list here, yet the status expected is "enabled": the formatter
    // prints the verdict kept in the report and does not work it out again from the values. A
    // string list becomes a JSON array, and binary data a string of hex bytes.
    unreadable.policy.values = {Value(kRegMultiSz, {'a', 0, 0, 0, 0, 0}), Value(kRegBinary, {1, 2}), Dword(0)};
    const std::string json = StatusJson(unreadable, {}, {}, GuardFacts{});
    for (const char* part : {R"("status": "enabled")", R"("data": ["a"])", R"("data": "01 02")",
                             R"("present": null,)", R"("error": 5,)", R"("start_type": null,)", R"("running": null,)",
                             R"("last_service_change": null,)", R"("notes": [])"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << " in\n" << json;
    }
}

TEST(StatusFormatTest, JsonListsThePolicySourcesWithTheirValues) {
    // The kind, name and problem are left at their defaults, which print as "local-group-policy",
    // null and null.
    PolicySource local;
    local.where = "C:\\windows\\system32\\GroupPolicy\\Machine\\Registry.pol";
    // One entry for each way a policy file can speak of a value: a number is printed as it is, a
    // deletion as null, and a value set with a type other than REG_DWORD as the name of that type.
    local.values = {{"NoAutoUpdate", {PolEntryState::Set, kRegDword, 0, true}},
                    {"AUOptions", {PolEntryState::Deleted, 0, 0, false}},
                    {"NoAutoRebootWithLoggedOnUsers", {PolEntryState::Set, kRegSz, 0, false}}};
    // A source that could not be read is still listed, with its problem and an empty "values"
    // object. The backslashes in the path and the quotes in the name check the escaping.
    PolicySource domain;
    domain.kind = PolicySourceKind::DomainGroupPolicy;
    domain.where = "\\\\dc\\x";
    domain.name = "Work \"stations\"";
    domain.bReadable = false;
    domain.problem = "not here";
    PolicySource mdm;
    mdm.kind = PolicySourceKind::Mdm;
    mdm.where = "HKLM\\M";
    mdm.values = {{"AllowAutoUpdate", {PolEntryState::Set, kRegDword, 5, true}}};

    const std::string json = StatusJson(StatusReport{}, {}, {local, domain, mdm}, GuardFacts{});
    // The expected part runs on into the next two keys, which fixes the place of the sources in
    // the document, and the sources keep the order in which they were passed.
    EXPECT_NE(json.find(R"(  "policy_sources": [
    {"source": "local-group-policy", "where": "C:\\windows\\system32\\GroupPolicy\\Machine\\Registry.pol", "name": null, "readable": true, "problem": null, "values": {"NoAutoUpdate": 0, "AUOptions": null, "NoAutoRebootWithLoggedOnUsers": "REG_SZ"}},
    {"source": "domain-group-policy", "where": "\\\\dc\\x", "name": "Work \"stations\"", "readable": false, "problem": "not here", "values": {}},
    {"source": "mdm", "where": "HKLM\\M", "name": null, "readable": true, "problem": null, "values": {"AllowAutoUpdate": 5}}
  ],
  "last_service_change": null,
  "notes": [])"),
              std::string::npos)
        << json;
}

TEST(StatusFormatTest, ChangeShowsBeforeAndAfterOrUnchanged) {
    StatusReport before;
    before.service = Service(kServiceDemandStart, kServiceStopped);
    // Starting from a copy means that only the fields set below differ, so each "->" line comes
    // from one of them.
    StatusReport after = before;
    after.policy.bKeyExists = true;
    after.policy.values = {Dword(1), Dword(1), Dword(1)};
    after.service.startType = kServiceDisabledStart;

    const ChangeText changed = FormatChange(before, after);
    EXPECT_FALSE(changed.bUnchanged);
    // The service is reported by its start type alone, in the same words as the status report.
    EXPECT_EQ(changed.text,
              "NoAutoUpdate: absent -> 1\n"
              "AUOptions: absent -> 1\n"
              "NoAutoRebootWithLoggedOnUsers: absent -> 1\n"
              "Service start type: manual (3) -> disabled (4)\n");

    // With the same report on both sides, the four lines are still printed, each with its value
    // once and "(unchanged)", and the flag is set.
    const ChangeText same = FormatChange(after, after);
    EXPECT_TRUE(same.bUnchanged);
    EXPECT_EQ(same.text,
              "NoAutoUpdate: 1 (unchanged)\n"
              "AUOptions: 1 (unchanged)\n"
              "NoAutoRebootWithLoggedOnUsers: 1 (unchanged)\n"
              "Service start type: disabled (4) (unchanged)\n");

    // The same number under another type is a change (REG_SZ "1" -> 1).
    StatusReport retyped = after;
    // Both sides hold the bytes 01 00 00 00, so the type is the only difference.
    retyped.policy.values[0] = Value(kRegBinary, {1, 0, 0, 0});
    const ChangeText typeChange = FormatChange(retyped, after);
    // One differing value is enough to clear the flag, although the other three are equal.
    EXPECT_FALSE(typeChange.bUnchanged);
    EXPECT_NE(typeChange.text.find("NoAutoUpdate: REG_BINARY 01 00 00 00 -> 1\n"), std::string::npos);
}

TEST(StatusFormatTest, KestravaGuardInTextAndJson) {
    // A FILETIME counts from 1601 and Unix time from 1970, 11644473600 seconds later, so that
    // offset is added before the seconds are turned into ticks.
    const std::uint64_t lastPutBack = (11644473600ull + 1797384612ull) * kFileTimeTicksPerSecond;  // 2026-12-16 01:30:12
    // Each row gives the same facts in both forms. The text changes with the count: 0 reads "has
    // not put the service back", 1 takes "time" and 3 takes "times". An unset running state is
    // "state unknown" in the text and null in JSON, kept apart from false, which means not
    // running.
    const struct {
        const char* name;
        GuardFacts guard;
        const char* text;
        const char* json;
    } cases[] = {
        {"not installed", GuardFacts{}, "not installed",
         R"({"installed": false, "running": false, "put_backs": 0, "last_put_back": null})"},
        {"running, never needed", GuardFacts{true, true, 0, std::nullopt}, "installed, running; has not put the service back",
         R"({"installed": true, "running": true, "put_backs": 0, "last_put_back": null})"},
        {"running, three put-backs", GuardFacts{true, true, 3, lastPutBack},
         "installed, running; put the service back 3 times, last at 2026-12-16 01:30:12 UTC",
         R"({"installed": true, "running": true, "put_backs": 3, "last_put_back": "2026-12-16 01:30:12 UTC"})"},
        {"stopped, one put-back", GuardFacts{true, false, 1, lastPutBack},
         "installed, not running; put the service back 1 time, last at 2026-12-16 01:30:12 UTC",
         R"({"installed": true, "running": false, "put_backs": 1, "last_put_back": "2026-12-16 01:30:12 UTC"})"},
        {"state unreadable", GuardFacts{true, std::nullopt, 0, std::nullopt},
         "installed, state unknown; has not put the service back",
         R"({"installed": true, "running": null, "put_backs": 0, "last_put_back": null})"},
    };
    for (const auto& c : cases) {
        // The row's name is added to any failure below, since the loop runs the same checks for
        // all the rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeGuard(c.guard), c.text);
        // The line ends on both sides require the guard line to hold the description and nothing
        // more.
        EXPECT_NE(FormatStatusText(StatusReport{}, {}, c.guard).find(std::string("\nKestrava Guard: ") + c.text + "\n"),
                  std::string::npos);
        // The indentation and the comma that follows place "guard" among the top-level keys, with
        // another key after it. Going through StatusJson also hands each guard state to the schema
        // check.
        EXPECT_NE(StatusJson(StatusReport{}, {}, {}, c.guard).find(std::string("\n  \"guard\": ") + c.json + ",\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace kestrava::cli
