// kestravac history, and what status and a change say of the edition and
// the Medic service, on the real registry, service manager and event log
// (read as they are: Wine's logs hold nothing, and a first read ends at
// once, as an empty log does on Windows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/kestravac_fixture.h"
#include "tests/support/edition_state.h"
#include "tests/support/event_log_count.h"

namespace kestrava::test {
namespace {

constexpr char kHomeWarning[] =
    "kestravac: warning: This is a Home edition of Windows (EditionID Core): Microsoft documents the Automatic "
    "Updates policy for the Pro, Enterprise and Education editions; on this edition only the Windows Update service "
    "setting is certain to take effect.\n";
constexpr char kMedicWarning[] =
    "kestravac: warning: This Windows has the Windows Update Medic Service (WaaSMedicSvc), which may set the Windows "
    "Update service back to start; the policy keeps automatic updates off where the edition honours it.\n";

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

using KestravacHistoryTest = KestravacTest;

// The logs as they are: empty ones give no record and say how far they were
// searched; any log is searched without a failure.
TEST_F(KestravacHistoryTest, AnEmptyLogIsNoRecordNotAFailure) {
    ASSERT_TRUE(Prepare(Dwords(1, 3, 1), SERVICE_DEMAND_START));
    const long long nSystem = EventLogRecordCount(L"System");
    const long long nApplication = EventLogRecordCount(L"Application");
    ASSERT_GE(nSystem, 0);
    ASSERT_GE(nApplication, 0);
    const bool bEmpty = nSystem == 0 && nApplication == 0;
    const KestravacRun text = RunKestravac({"history"});
    EXPECT_EQ(text.exitCode, 0) << text;
    EXPECT_EQ(text.Err(), "");
    if (bEmpty) {
        EXPECT_EQ(text.Out(),
                  "Changes to Automatic Updates in the last 30 days, newest first:\n"
                  "No change is recorded in this period.\n"
                  "Searched: the System log: 0 records of the last 30 days; the Application log: 0 records of the "
                  "last 30 days.\n");
    } else {
        EXPECT_EQ(text.Out().rfind("Changes to Automatic Updates in the last 30 days, newest first:\n", 0), 0u)
            << text;
        EXPECT_TRUE(Contains(text.Out(), "\nSearched: the System log: ")) << text;
        EXPECT_FALSE(Contains(text.Out(), "could not be read")) << text;
    }

    const KestravacRun json = RunKestravac({"history", "--days", "7", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json;
    std::vector<std::string> parts = {R"("days": 7,)", R"({"log": "System", "readable": true, "problem": null,)",
                                      R"({"log": "Application", "readable": true,)"};
    if (bEmpty) {
        parts.insert(parts.end(), {R"({"log": "System", "readable": true, "problem": null, "records_scanned": 0,)",
                                   R"("accounts_not_looked_up": 0,)", R"("entries": [])"});
    }
    for (const std::string& part : parts) {
        EXPECT_TRUE(Contains(json.Out(), part)) << "missing: " << part << "\n" << json;
    }
    for (const auto& bad : {RunKestravac({"history", "--days", "0"}), RunKestravac({"history", "--days", "3651"}),
                            RunKestravac({"history", "--wait", "1"})}) {
        EXPECT_EQ(bad.exitCode, 2) << bad;
        EXPECT_EQ(bad.Out(), "");
    }
}

// A Home edition: a note in the status and one warning after a change, the
// exit codes unchanged; another edition: neither.
TEST_F(KestravacHistoryTest, AHomeEditionIsSaidOnceAfterAChangeAndInTheStatus) {
    const struct {
        const wchar_t* editionId;
        bool bHome;
    } cases[] = {{L"Core", true}, {L"Professional", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bHome ? "Core" : "Professional");
        ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
        EditionIdGuard edition(c.editionId);
        ASSERT_TRUE(edition.Set());

        const KestravacRun disable = RunKestravac({"disable"});
        EXPECT_EQ(disable.exitCode, 0) << disable;
        EXPECT_EQ(CountOf(disable.Err(), kHomeWarning), c.bHome ? 1u : 0u) << disable;
        EXPECT_EQ(CountOf(disable.Err(), "Home edition"), c.bHome ? 1u : 0u) << disable;

        const KestravacRun status = RunKestravac({"status", "--json"});
        EXPECT_EQ(status.exitCode, 0) << status;
        EXPECT_EQ(Contains(status.Out(), R"("code": "edition-policy-unsupported")"), c.bHome) << status;
    }
}

// The Medic service: said after a disable and in a status with the service
// disabled; never touched.
TEST_F(KestravacHistoryTest, TheMedicServiceIsSaidAfterADisableAndLeftAlone) {
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    const KestravacRun without = RunKestravac({"disable"});
    EXPECT_EQ(without.exitCode, 0) << without;
    EXPECT_FALSE(Contains(without.Err(), "WaaSMedicSvc")) << without;

    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    MedicServiceGuard medic;
    ASSERT_TRUE(medic.Exists());
    const KestravacRun disable = RunKestravac({"disable"});
    EXPECT_EQ(disable.exitCode, 0) << disable;
    EXPECT_EQ(CountOf(disable.Err(), kMedicWarning), 1u) << disable;

    const KestravacRun status = RunKestravac({"status"});
    EXPECT_TRUE(Contains(status.Out(), "Note: This Windows has the Windows Update Medic Service (WaaSMedicSvc)"))
        << status;
    const KestravacRun enable = RunKestravac({"enable"});
    EXPECT_EQ(enable.exitCode, 0) << enable;
    EXPECT_FALSE(Contains(enable.Err(), "WaaSMedicSvc")) << enable;
    EXPECT_TRUE(MedicServiceInstalled());
}

}  // namespace
}  // namespace kestrava::test
