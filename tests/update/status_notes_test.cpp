// Where the pieces of the switch disagree: the notes of a detailed status,
// and Windows' own service start by version.
#include "update/status/status_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/service/service_defaults.h"

namespace kestrava {
namespace {

StoredValue Dword(std::uint32_t number) {
    return StoredValue{true, kRegDword, {static_cast<std::uint8_t>(number), 0, 0, 0}};
}

StatusReport Report(StatusRead policyRead, std::optional<std::uint32_t> startType, StoredValue options,
                    StoredValue noReboot) {
    StatusReport report;
    report.policyRead = policyRead;
    report.policy.bKeyExists = policyRead.has_value();
    report.policy.values = {policyRead ? Dword(*policyRead ? 0 : 1) : StoredValue{}, options, noReboot};
    if (startType) {
        report.service.presence = ServicePresence::Present;
        report.service.startType = startType;
    } else {
        report.service.presence = ServicePresence::Missing;
    }
    return report;
}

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
    const StoredValue text{true, kRegSz, {'1', 0, 0, 0}};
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
        {"all at once", Report(false, kServiceAutoStart, text, Dword(1)),
         {"policy-off-service-set-to-start", "no-reboot-ignored", "value-not-dword"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Codes(c.report), c.codes);
    }
}

TEST(StatusNotesTest, NamesTheValueAndItsType) {
    StatusReport report = Report(true, kServiceAutoStart, Dword(3), Dword(0));
    report.policy.values[0] = StoredValue{true, kRegBinary, {0, 0, 0, 0}};
    report.policy.values[2] = StoredValue{true, 0x42, {1}};
    const std::vector<StatusNote> notes = FindStatusNotes(report);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_STREQ(notes[0].valueName, "NoAutoUpdate");
    EXPECT_NE(notes[0].text.find("\"NoAutoUpdate\" is stored as REG_BINARY, not REG_DWORD"), std::string::npos);
    EXPECT_STREQ(notes[1].valueName, "NoAutoRebootWithLoggedOnUsers");
    EXPECT_NE(notes[1].text.find("stored as type 66,"), std::string::npos);
}

TEST(ServiceDefaultsTest, DelayedAutomaticOnVistaAnd7ManualFrom8On) {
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
