// Where the pieces of the switch disagree: the notes of a detailed status,
// and Windows' own service start by version.
#include "update/status/status_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "update/service/service_defaults.h"

namespace kestrava {
namespace {

// Only the low byte of the number is kept, so this helper is good for 0 to 255. A larger number
// would be cut: 400 would be stored as 144. Use DwordStoredValue for those, as the controls test
// below does.
StoredValue Dword(std::uint32_t number) {
    return StoredValue{true, kRegDword, {static_cast<std::uint8_t>(number), 0, 0, 0}};
}

// Builds a report from the few facts the notes depend on. policyRead is true for updates on, false
// for off and empty for no policy key. An empty startType means the service is missing, which is
// not the same as a service that is present but disabled.
StatusReport Report(StatusRead policyRead, std::optional<std::uint32_t> startType, StoredValue options,
                    StoredValue noReboot) {
    StatusReport report;
    report.policyRead = policyRead;
    report.policy.bKeyExists = policyRead.has_value();
    // The slots are in a fixed order: NoAutoUpdate, the options, then the no-reboot value. The
    // first one is inverted against policyRead: updates on is stored as 0, off as 1, and with no
    // policy read the value is absent.
    report.policy.values = {policyRead ? Dword(*policyRead ? 0 : 1) : StoredValue{}, options, noReboot};
    if (startType) {
        report.service.presence = ServicePresence::Present;
        report.service.startType = startType;
    } else {
        report.service.presence = ServicePresence::Missing;
    }
    return report;
}

// Reduces the notes to their codes in the order FindStatusNotes gives them, so the tables below
// pin the order as well as the set. Each note's text is checked for line breaks on the way, which
// gives every test that calls this helper the same check.
std::vector<std::string> Codes(const StatusReport& report) {
    std::vector<std::string> codes;
    for (const StatusNote& note : FindStatusNotes(report)) {
        codes.emplace_back(note.code);
        EXPECT_EQ(note.text.find('\n'), std::string::npos) << "one line each";
    }
    return codes;
}

using Codes_ = std::vector<std::string>;

TEST(StatusNotesTest, NotesEachDisagreement) {
    const StoredValue absent;
    // This is "1" as UTF-16 with its terminator. It takes four bytes, just as a DWORD does, so the
    // stored type is all that marks it as wrong; a check of the size alone would let it pass.
    const StoredValue text{true, kRegSz, {'1', 0, 0, 0}};
    // The no-reboot rows show when that value is reported as ignored: it is 1, the policy does not
    // turn updates off, and the options are not the DWORD 4. So 4 with 1 gives no note, 3 with 1
    // gives one, and options that are absent or stored as text give one too.
    const struct {
        const char* what;
        StatusReport report;
        Codes_ codes;
    } cases[] = {
        {"fresh machine", Report(std::nullopt, kServiceDemandStart, absent, absent), {}},
        {"off and disabled", Report(false, kServiceDisabledStart, Dword(1), Dword(0)), {}},
        {"off, Windows set the service to manual", Report(false, kServiceDemandStart, Dword(1), Dword(0)),
         {"policy-off-service-set-to-start"}},
        {"off, service automatic", Report(false, kServiceAutoStart, Dword(1), Dword(0)),
         {"policy-off-service-set-to-start"}},
        {"off, service missing", Report(false, std::nullopt, Dword(1), Dword(0)), {}},
        {"on, service disabled", Report(true, kServiceDisabledStart, Dword(3), Dword(0)),
         {"policy-on-service-disabled"}},
        {"no policy, service disabled", Report(std::nullopt, kServiceDisabledStart, absent, absent), {}},
        {"no reboot with install", Report(true, kServiceAutoStart, Dword(4), Dword(1)), {}},
        {"no reboot with download", Report(true, kServiceAutoStart, Dword(3), Dword(1)), {"no-reboot-ignored"}},
        {"no reboot without AUOptions", Report(true, kServiceAutoStart, absent, Dword(1)), {"no-reboot-ignored"}},
        {"no reboot 0 with download", Report(true, kServiceAutoStart, Dword(3), Dword(0)), {}},
        {"AUOptions as a string", Report(true, kServiceAutoStart, text, Dword(0)), {"value-not-dword"}},
        // What disable writes: no restart to hold back while updates are off.
        {"no reboot while the policy turns updates off", Report(false, kServiceDisabledStart, Dword(1), Dword(1)), {}},
        {"all at once", Report(true, kServiceAutoStart, text, Dword(1)), {"no-reboot-ignored", "value-not-dword"}},
        {"all at once, off", Report(false, kServiceAutoStart, text, Dword(1)),
         {"policy-off-service-set-to-start", "value-not-dword"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Codes(c.report), c.codes);
    }
}

TEST(StatusNotesTest, NamesTheValueAndItsType) {
    // The starting report has no notes of its own, as a row of the table above shows, so the two
    // notes found below come from the two values replaced here.
    StatusReport report = Report(true, kServiceAutoStart, Dword(3), Dword(0));
    report.policy.values[0] = StoredValue{true, kRegBinary, {0, 0, 0, 0}};
    // A type without a familiar name has to be shown as a decimal number: 0x42 appears in the text
    // as 66.
    report.policy.values[2] = StoredValue{true, 0x42, {1}};
    const std::vector<StatusNote> notes = FindStatusNotes(report);
    // Stops the test here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_STREQ(notes[0].valueName, "NoAutoUpdate");
    EXPECT_NE(notes[0].text.find("\"NoAutoUpdate\" is stored as REG_BINARY, not REG_DWORD"), std::string::npos);
    EXPECT_STREQ(notes[1].valueName, "NoAutoRebootWithLoggedOnUsers");
    EXPECT_NE(notes[1].text.find("stored as type 66,"), std::string::npos);
}

// The edition and the Medic service: said only where they matter.
TEST(StatusNotesTest, NotesAHomeEditionAndTheMedicServiceWithTheServiceDisabled) {
    // Edition names are matched without regard to case ("coren"), and an empty one gives no note.
    // The Medic service is reported only beside a disabled update service: the Enterprise row has
    // it with a manual start and expects nothing.
    const struct {
        const char* editionId;
        bool bMedic;
        std::uint32_t startType;
        Codes_ codes;
    } cases[] = {
        {"Professional", false, kServiceDisabledStart, {}},
        {"Enterprise", true, kServiceDemandStart, {}},
        {"Core", false, kServiceDisabledStart, {"edition-policy-unsupported"}},
        {"CoreSingleLanguage", false, kServiceDisabledStart, {"edition-policy-unsupported"}},
        {"coren", false, kServiceDisabledStart, {"edition-policy-unsupported"}},
        {"HomePremium", false, kServiceDisabledStart, {"edition-policy-unsupported"}},
        {"ServerStandard", false, kServiceDisabledStart, {}},
        {"", false, kServiceDisabledStart, {}},
        {"Professional", true, kServiceDisabledStart, {"medic-service-present"}},
        {"Core", true, kServiceDisabledStart, {"edition-policy-unsupported", "medic-service-present"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.editionId) + (c.bMedic ? " with Medic" : ""));
        StatusReport report = Report(false, c.startType, Dword(3), Dword(0));
        report.edition.editionId = c.editionId;
        report.bMedicService = c.bMedic;
        Codes_ codes = Codes(report);
        // The policy is off in all rows, so the Enterprise row with its manual start also raises
        // this note. It is another test's subject and is taken out to keep the table to the
        // edition and Medic codes; where it does not occur, the list stays as it is.
        codes.erase(std::remove(codes.begin(), codes.end(), "policy-off-service-set-to-start"), codes.end());
        EXPECT_EQ(codes, c.codes);
    }
    EditionFacts core;
    core.editionId = "Core";
    EXPECT_EQ(HomeEditionText(core),
              "This is a Home edition of Windows (EditionID Core): Microsoft documents the Automatic Updates policy "
              "for the Pro, Enterprise and Education editions; on this edition only the Windows Update service "
              "setting is certain to take effect.");
}

// The bounded controls' notes come with the others, and a Home edition's
// note covers them where they are set.
TEST(StatusNotesTest, TheControlsNotesComeWithTheOthers) {
    StatusReport report = Report(false, kServiceDisabledStart, Dword(1), Dword(1));
    report.edition.editionId = "Core";
    report.controls.values[static_cast<std::size_t>(ControlValue::DeferFeature)] = Dword(1);
    // 400 is above the limit of 365 days and does not fit the one-byte Dword helper. The quality
    // deferral below is valid at 4 days, so exactly one control is reported as invalid.
    report.controls.values[static_cast<std::size_t>(ControlValue::DeferFeatureDays)] = DwordStoredValue(400);
    report.controls.values[static_cast<std::size_t>(ControlValue::DeferQuality)] = Dword(1);
    report.controls.values[static_cast<std::size_t>(ControlValue::DeferQualityDays)] = Dword(4);
    EXPECT_EQ(Codes(report),
              (Codes_{"control-value-invalid", "controls-inert-service-disabled", "edition-policy-unsupported"}));
    const std::vector<StatusNote> notes = FindStatusNotes(report);
    // The sentence about the controls is added by FindStatusNotes and is not part of
    // HomeEditionText. The edition note is last in the order checked above, which is why back()
    // finds it.
    EXPECT_EQ(notes.back().text, HomeEditionText(report.edition) +
                                     " The same holds for the pause, deferral, driver and release values set here.");
    EXPECT_STREQ(notes.front().valueName, "DeferFeatureUpdatesPeriodInDays");

    // With the controls cleared, the edition note must remain but lose its added sentence.
    report.controls = ControlFacts{};
    EXPECT_EQ(FindStatusNotes(report).back().text, HomeEditionText(report.edition)) << "nothing set, nothing said";
}

// The cause of a service set back to start is what the System log says,
// never a guess.
TEST(StatusNotesTest, TheServiceSetToStartNoteStatesWhatTheLogRecords) {
    // Has no full stop, since each expected text below continues it differently.
    const std::string start =
        "The policy turns Automatic Updates off, but the Windows Update service is set to start";
    StatusReport report = Report(false, kServiceDemandStart, Dword(3), Dword(0));
    // Without a history in the report, the text makes no statement about the log at all.
    EXPECT_EQ(PolicyOffServiceSetToStartText(report), start + ".");

    ChangeHistory history;
    // A search that worked but found nothing states how far back it reached. 1'796'000'000 is
    // 2026-11-30 00:53:20 UTC, shown to the minute.
    history.searches.push_back(LogSearch{"System", "", 40, 1'796'000'000, false, false, ""});
    report.serviceHistory = history;
    EXPECT_EQ(PolicyOffServiceSetToStartText(report),
              start + " again; the System log holds no record of a change to its start type in the period "
                      "searched (the System log: 40 records back to 2026-11-30 00:53 UTC of the last 30 days).");

    // The same search now carries an error, so "no record" would be untrue and the text must say
    // that the log could not be read.
    report.serviceHistory->searches[0].problem = "error 1502: The event log file is full";
    EXPECT_EQ(PolicyOffServiceSetToStartText(report),
              start + " again; the System log could not be read (error 1502: The event log file is full), so what "
                      "set it is not known.");

    HistoryEntry change;
    change.time = 1'796'267'640;
    change.from = u"disabled";
    change.to = u"demand start\r\nforged line";
    // The error set above is still there: a change that was found takes precedence over a search
    // that failed.
    report.serviceHistory->entries.push_back(change);
    EXPECT_EQ(PolicyOffServiceSetToStartText(report),
              start + " again: the System log records a change from disabled to demand start\\u000d\\u000aforged "
                      "line on 2026-12-03 03:14 UTC by an account the log does not name.");
    for (const StatusNote& note : FindStatusNotes(report)) {
        EXPECT_EQ(note.text.find("restored"), std::string::npos) << note.text;
    }
}

TEST(ServiceDefaultsTest, DelayedAutomaticOnVistaAnd7ManualFrom8On) {
    // The numbers are Windows' internal versions: 6.0 is Vista, 6.1 is 7, 6.2 is 8, 6.3 is 8.1,
    // and 10.0 covers both 10 and 11. The delayed flag is expected only together with automatic
    // start.
    const struct {
        std::uint32_t major, minor, startType;
        bool delayed;
    } cases[] = {
        {6, 0, kServiceAutoStart, true},   {6, 1, kServiceAutoStart, true},
        {6, 2, kServiceDemandStart, false}, {6, 3, kServiceDemandStart, false},
        {10, 0, kServiceDemandStart, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        const ServiceStartConfig config = DefaultUpdateServiceStart(c.major, c.minor);
        EXPECT_EQ(config.dwStartType, c.startType);
        EXPECT_EQ(config.bDelayedAutoStart, c.delayed);
    }
}

}  // namespace
}  // namespace kestrava
