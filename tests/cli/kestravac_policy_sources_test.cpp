// kestravac beside the other owners of the settings, laid into the machine
// as Windows lays them: a local Group Policy file, domain policy objects in
// the registry extension's history (with and without their cached copy)
// and the MDM policy key. A change another source will undo exits 7 and
// stays applied; a source that agrees changes nothing; a damaged or locked
// file never stops the status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/kestravac_fixture.h"
#include "tests/support/policy_sources_state.h"
#include "tests/support/registry_pol_bytes.h"

namespace kestrava::test {
namespace {

// Runs the command line tool against settings planted by other policy owners and checks the exit
// code, the output and the machine state left behind. A test brings the policy key and the service
// to a known start with Prepare, plants a policy file, MDM values or domain history entries, and
// then runs a change command such as defer or disable. Status, as text or as JSON, is checked for
// how it names the same source. The fixture's guards span the whole test, and the expected
// messages are put together from the constants and path helpers here.
constexpr int kExitOtherSourceDiffers = 7;
constexpr char kDisabledText[] = "Successfully Disabled 'Windows Automatic Updates' on your system.";
constexpr char kEnabledText[] = "Successfully Enabled 'Windows Automatic Updates' on your system.";
// Starts with a comma because it follows the list of values in a message, as in "sets NoAutoUpdate
// 0, and Group Policy will...".
constexpr char kGroupPolicyPutsBack[] = ", and Group Policy will put its own values back when it applies again.";
// Used as the object's name in the history and as the folder name in both the SysVol path and the
// cached copy, so all three speak of one object.
constexpr char kGpoGuid[] = "{6AC1786C-016F-11D2-945F-00C04FB984F9}";

// Cuts each wide character down to one char, which is right only for ASCII text; a path with other
// letters would come out wrong.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// As JSON shows a path: each backslash doubled.
std::string JsonText(const std::string& text) {
    std::string json;
    for (const char c : text) {
        // Turns C:\a into C:\\a. Quotes and control characters are not escaped, so this suits
        // paths only.
        json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return json;
}

// The full path as the tool prints it in its messages; JSON checks pass it through JsonText first.
std::string LocalFile() {
    return Narrow(SystemFolder()) + "\\GroupPolicy\\Machine\\Registry.pol";
}

// The guards are members, so they outlive the test body and are destroyed before the machine guard
// of the base class.
class KestravacPolicySourcesTest : public KestravacTest {
protected:
    SystemFileGuard m_localFile{kLocalPolicyFile};
    RegistryTreeGuard m_policyManager{kPolicyManagerPath};
    RegistryTreeGuard m_groupPolicyState{kGroupPolicyStatePath};
};

// The bounded controls: a source that sets other days than a defer writes
// makes it exit 7; a change it does not contradict exits 0; status names it.
TEST_F(KestravacPolicySourcesTest, GroupPolicyAndMdmThatSetOtherDaysMakeDeferExit7) {
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    const std::string wu = "Software\\Policies\\Microsoft\\Windows\\WindowsUpdate";
    // The 4 is the registry type REG_DWORD. The file holds a feature period of 30 days, while the
    // MDM key below holds a quality period of 10, so each defer that follows meets a different
    // source.
    ASSERT_TRUE(m_localFile.Write(RegistryPolBytes({{wu, "DeferFeatureUpdates", 4, PolDword(1)},
                                                    {wu, "DeferFeatureUpdatesPeriodInDays", 4, PolDword(30)}})));
    ASSERT_TRUE(SetRegistryDword(kMdmUpdatePath, L"DeferQualityUpdatesPeriodInDays", 10));
    ASSERT_TRUE(SetRegistryString(kMdmUpdatePath, L"TargetReleaseVersion", L"23H2"));

    KestravacRun run = RunKestravac({"defer", "--feature", "365"});
    EXPECT_EQ(run.exitCode, kExitOtherSourceDiffers) << run;
    // The whole error text is compared: 365 differs from the file's 30, and the MDM values must
    // not be mentioned because this command writes neither of them.
    EXPECT_EQ(run.Err(), "kestravac: warning: The local Group Policy (" + LocalFile() +
                             ") sets DeferFeatureUpdatesPeriodInDays 30" + kGroupPolicyPutsBack + "\n");
    EXPECT_TRUE(Contains(run.Out(), "DeferFeatureUpdatesPeriodInDays: absent -> 365\n")) << "it stays applied\n" << run;

    run = RunKestravac({"defer", "--quality", "4"});
    EXPECT_EQ(run.exitCode, kExitOtherSourceDiffers) << run;
    // Here 4 meets the MDM value 10. The ending differs from the Group Policy one: MDM is followed
    // whatever the registry says, rather than written back later.
    EXPECT_TRUE(Contains(run.Err(), "kestravac: warning: The MDM policy (HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current"
                                    "\\device\\Update) sets DeferQualityUpdatesPeriodInDays 10, and Windows Update "
                                    "follows it whatever the registry policy says.\n"))
        << run;
    // The file still says 30 against the 365 written before, but a change warns only about values
    // it writes itself.
    EXPECT_FALSE(Contains(run.Err(), "DeferFeatureUpdatesPeriodInDays")) << "not this change's value\n" << run;

    run = RunKestravac({"pin", "--product", "Windows 11", "--release", "24H2"});
    EXPECT_EQ(run.exitCode, kExitOtherSourceDiffers) << run;
    EXPECT_TRUE(Contains(run.Err(), "sets TargetReleaseVersion \"23H2\", and Windows Update follows it")) << run;

    // Neither a pause nor a disable is contradicted by those values.
    EXPECT_EQ(RunKestravac({"pause"}).exitCode, 0);
    run = RunKestravac({"disable"});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.err, "");

    const KestravacRun status = RunKestravac({"status"});
    EXPECT_TRUE(Contains(status.Out(), "Note: The local Group Policy (" + LocalFile() +
                                           ") sets DeferFeatureUpdatesPeriodInDays 30" + kGroupPolicyPutsBack + "\n"))
        << status;
    const KestravacRun json = RunKestravac({"status", "--json"});
    EXPECT_TRUE(Contains(json.Out(), R"("DeferQualityUpdatesPeriodInDays": 10, "TargetReleaseVersion": "23H2")")) << json;

    // Where the sources agree, the same change exits 0.
    run = RunKestravac({"defer", "--feature", "30", "--quality", "10"});
    // 30 equals the file's feature period and 10 the MDM quality period, so neither source would
    // alter what was written.
    EXPECT_EQ(run.exitCode, 0) << run;
}

TEST_F(KestravacPolicySourcesTest, LocalGroupPolicyThatTurnsUpdatesOnMakesDisableExit7) {
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    ASSERT_TRUE(m_localFile.Write(RegistryPolBytes({AuDword("NoAutoUpdate", 0)})));

    const KestravacRun run = RunKestravac({"disable"});
    EXPECT_EQ(run.exitCode, kExitOtherSourceDiffers) << run;
    // The order is that of Dwords: NoAutoUpdate, AUOptions, NoAutoRebootWithLoggedOnUsers. Exit
    // code 7 must not mean that the change was rolled back.
    EXPECT_EQ(ReadPolicyValues(), Dwords(1, 1, 1)) << "the change stays applied";
    EXPECT_EQ(GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_TRUE(Contains(run.Out(), std::string(kDisabledText) + "\n")) << run;
    EXPECT_EQ(run.Err(), "kestravac: warning: The local Group Policy (" + LocalFile() + ") sets NoAutoUpdate 0" +
                             kGroupPolicyPutsBack + "\n");
    EXPECT_TRUE(IsPlainAscii(run.out + run.err));

    const KestravacRun status = RunKestravac({"status"});
    // The conflict that made disable exit 7 is only a note here: status reports it and still
    // succeeds.
    EXPECT_EQ(status.exitCode, 0) << status;
    EXPECT_TRUE(Contains(status.Out(), "Note: The local Group Policy (" + LocalFile() + ") sets NoAutoUpdate 0" +
                                           kGroupPolicyPutsBack + "\n"))
        << status;

    const KestravacRun json = RunKestravac({"status", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json;
    // The raw string pieces join into one JSON object, with the path's backslashes doubled by
    // JsonText and the value as a bare number.
    EXPECT_TRUE(Contains(json.Out(), R"({"source": "local-group-policy", "where": ")" + JsonText(LocalFile()) +
                                         R"(", "name": null, "readable": true, "problem": null, )"
                                         R"("values": {"NoAutoUpdate": 0}})"))
        << json;
    EXPECT_TRUE(Contains(json.Out(), R"({"code": "policy-source-conflict", "value": null, "text": "The local)"))
        << json;
}

TEST_F(KestravacPolicySourcesTest, EachCommandAgainstALocalPolicyFile) {
    const std::string au = kAuPolicyKey;
    // An empty err also means that no conflict is expected, so it decides the warning checks and
    // the JSON check below. A deletion conflicts with a command that writes the value, and a set
    // value conflicts with defaults, which removes it. The "**DelVals." entry names no value, yet
    // all three that disable writes are expected as removed.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* command;
        int exitCode;
        std::string err;  // beyond "kestravac: warning: The local Group Policy (<file>) sets "
    } cases[] = {
        {"agrees", RegistryPolBytes({AuDword("NoAutoUpdate", 1), AuDword("AUOptions", 1)}), "disable", 0, ""},
        {"another key", RegistryPolBytes({{au + "\\Other", "NoAutoUpdate", 4, PolDword(0)}}), "disable", 0, ""},
        {"values in another case", RegistryPolBytes({{"software\\policies\\microsoft\\windows\\windowsupdate\\au",
                                                       "NOAUTOUPDATE", 4, PolDword(0)}}),
         "disable", kExitOtherSourceDiffers, "NoAutoUpdate 0"},
        {"removes what enable writes", RegistryPolBytes({AuDeletion("**Del.NoAutoUpdate")}), "enable",
         kExitOtherSourceDiffers, "NoAutoUpdate removed"},
        {"**DelVals", RegistryPolBytes({AuDeletion("**DelVals.")}), "disable", kExitOtherSourceDiffers,
         "NoAutoUpdate removed, AUOptions removed, NoAutoRebootWithLoggedOnUsers removed"},
        {"sets what defaults removes", RegistryPolBytes({AuDword("NoAutoUpdate", 1)}), "defaults",
         kExitOtherSourceDiffers, "NoAutoUpdate 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again without a policy key, so the values written by the case before
        // cannot affect the result.
        ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
        ASSERT_TRUE(m_localFile.Write(c.file));

        const KestravacRun run = RunKestravac({c.command});
        EXPECT_EQ(run.exitCode, c.exitCode) << run;
        // (defaults may add its own warning about the delayed start.)
        const std::string warning = "kestravac: warning: The local Group Policy (" + LocalFile() + ") sets " + c.err +
                                    kGroupPolicyPutsBack + "\n";
        // With an empty err the assembled text has nothing after "sets", and it must be absent.
        EXPECT_EQ(Contains(run.Err(), warning), !c.err.empty()) << run;
        // Catches a Group Policy warning in any other wording, which the exact text above would
        // miss in the cases that expect none.
        EXPECT_EQ(Contains(run.Err(), "Group Policy"), !c.err.empty()) << run;
        const KestravacRun json = RunKestravac({"status", "--json"});
        EXPECT_TRUE(Contains(json.Out(), R"("source": "local-group-policy")")) << json;
        // Status runs after the change, so it compares the file with the values the command has
        // just left in place.
        EXPECT_EQ(Contains(json.Out(), "policy-source-conflict"), !c.err.empty()) << json;
    }
}

TEST_F(KestravacPolicySourcesTest, ADamagedOrLockedFileIsSaidAndStopsNothing) {
    const std::vector<std::uint8_t> whole = RegistryPolBytes({AuDword("NoAutoUpdate", 0)});
    // Dropping the last three bytes leaves the header whole and the only entry incomplete, which
    // gives the "cut short" problem. Changing the first byte below spoils the header instead, and
    // an empty file has no header, so those two share one message.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 3);
    std::vector<std::uint8_t> notPolicy = whole;
    notPolicy[0] = 'X';
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        bool lock;
        std::string problem;
    } cases[] = {
        {"cut short", cut, false, "it is damaged or cut short"},
        {"not a policy file", notPolicy, false, "it is not a Group Policy registry file (no PReg version 1 header)"},
        {"empty", {}, false, "it is not a Group Policy registry file (no PReg version 1 header)"},
        {"locked", whole, true, "another program holds it locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Prepare(Dwords(0, 3, 1), SERVICE_AUTO_START));
        // A guard for each case, within the lifetime of the fixture's guard on the same file; it
        // is destroyed before the next case calls Prepare.
        SystemFileGuard file(kLocalPolicyFile);
        ASSERT_TRUE(file.Write(c.file));
        // The lock comes after the write, so the file already has its full content when the tool
        // tries to open it.
        if (c.lock) {
            ASSERT_TRUE(file.Lock());
        }
        const std::string note = "The local Group Policy (" + LocalFile() + ") could not be read (" + c.problem +
                                 "): it may set these values.";

        const KestravacRun status = RunKestravac({"status"});
        EXPECT_EQ(status.exitCode, 0) << status;
        EXPECT_TRUE(Contains(status.Out(), "Current AutoUpdate Status: ENABLED\n")) << status;
        EXPECT_TRUE(Contains(status.Out(), "Note: " + note + "\n")) << status;

        const KestravacRun json = RunKestravac({"status", "--json"});
        EXPECT_EQ(json.exitCode, 0) << json;
        // An unreadable source stays in the list with empty values, so a reader can tell "unknown"
        // from "no such source".
        EXPECT_TRUE(Contains(json.Out(), R"("readable": false, "problem": ")" + c.problem + R"(", "values": {}})"))
            << json;
        EXPECT_TRUE(Contains(json.Out(), R"({"code": "policy-source-unreadable")")) << json;

        // Nothing known to conflict: the change is a success, with the warning.
        const KestravacRun run = RunKestravac({"disable"});
        // The locked file holds NoAutoUpdate 0, which made disable exit 7 when it could be read.
        // Content that cannot be read counts as unknown, not as a conflict.
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(run.Err(), "kestravac: warning: " + note + "\n");
        EXPECT_EQ(ReadPolicyValues(), Dwords(1, 1, 1));
    }
}

TEST_F(KestravacPolicySourcesTest, MdmPolicyThatTurnsUpdatesOffMakesEnableExit7) {
    // Starts fully disabled, so the first enable has both the policy values and the start type to
    // change.
    ASSERT_TRUE(Prepare(Dwords(1, 1, 1), SERVICE_DISABLED));
    ASSERT_TRUE(SetRegistryDword(kMdmUpdatePath, L"AllowAutoUpdate", 5));
    const std::string mdm = "The MDM policy (HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update) sets "
                            "AllowAutoUpdate 5 (automatic updates off), and Windows Update follows it whatever the "
                            "registry policy says.";

    const KestravacRun run = RunKestravac({"enable"});
    EXPECT_EQ(run.exitCode, kExitOtherSourceDiffers) << run;
    EXPECT_EQ(ReadPolicyValues(), Dwords(0, 3, 1));
    EXPECT_EQ(GetServiceStartType(), SERVICE_AUTO_START);
    EXPECT_TRUE(Contains(run.Out(), std::string(kEnabledText) + "\n")) << run;
    EXPECT_EQ(run.Err(), "kestravac: warning: " + mdm + "\n");

    // Again: nothing changes, and the conflict is still said.
    const KestravacRun again = RunKestravac({"enable"});
    // The exit code depends on what the other source says, not on whether this run wrote anything.
    EXPECT_EQ(again.exitCode, kExitOtherSourceDiffers) << again;
    EXPECT_TRUE(Contains(again.Out(), "Unchanged: the machine was already in this state.\n")) << again;
    EXPECT_EQ(again.Err(), "kestravac: warning: " + mdm + "\n");

    const KestravacRun json = RunKestravac({"status", "--json"});
    // In a raw string the two backslashes are both literal, which is the doubled form JSON uses
    // for one.
    EXPECT_TRUE(Contains(json.Out(), R"({"source": "mdm", "where": "HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\)"
                                     R"(current\\device\\Update", "name": null, "readable": true, "problem": null, )"
                                     R"("values": {"AllowAutoUpdate": 5}})"))
        << json;

    // Disabling agrees with it.
    const KestravacRun disable = RunKestravac({"disable"});
    // AllowAutoUpdate 5 also means updates off, so the source that stood against enable has
    // nothing against disable.
    EXPECT_EQ(disable.exitCode, 0) << disable;
    EXPECT_EQ(disable.err, "");
}

TEST_F(KestravacPolicySourcesTest, DomainPolicyObjectsAreReadFromTheirCachedCopyOrSaidToBeUnknown) {
    // Each policy object has its own numbered subkey in the history: 0 is the domain object and 1,
    // below, the local one.
    const std::wstring gpo = kRegistryExtensionHistoryPath + std::wstring(L"\\0");
    // The path stops at the Machine folder; the expected messages show Registry.pol added to it.
    const std::wstring sysvol = L"\\\\dc1.corp.example\\SysVol\\corp.example\\Policies\\" +
                                Widen(kGpoGuid) + L"\\Machine";
    ASSERT_TRUE(SetRegistryString(gpo, L"GPOName", Widen(kGpoGuid)));
    ASSERT_TRUE(SetRegistryString(gpo, L"DisplayName", L"Workstations"));
    ASSERT_TRUE(SetRegistryString(gpo, L"FileSysPath", sysvol));
    ASSERT_TRUE(SetRegistryDword(gpo, L"GPOLink", 3));
    // The local policy object is in the history too; it is read from its file.
    const std::wstring local = kRegistryExtensionHistoryPath + std::wstring(L"\\1");
    ASSERT_TRUE(SetRegistryString(local, L"GPOName", L"Local Group Policy"));
    // This is the folder of the file that LocalFile names, though no policy file is written there
    // in this test.
    ASSERT_TRUE(SetRegistryString(local, L"FileSysPath", SystemFolder() + L"\\GroupPolicy\\Machine"));
    ASSERT_TRUE(SetRegistryDword(local, L"GPOLink", 1));
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));

    // No copy on this machine: listed, its values unknown.
    const std::string unknown = "The domain Group Policy object \"Workstations\" (" + Narrow(sysvol) +
                                "\\Registry.pol) could not be read (its settings are on the domain's servers, which "
                                "are not asked, and this machine keeps no copy of them): it may set these values.";
    const KestravacRun status = RunKestravac({"status"});
    EXPECT_EQ(status.exitCode, 0) << status;
    EXPECT_TRUE(Contains(status.Out(), "Note: " + unknown + "\n")) << status;
    // The local object's history entry alone must not produce a note, or the same source could be
    // reported twice.
    EXPECT_FALSE(Contains(status.Out(), "local Group Policy")) << status;
    const KestravacRun json = RunKestravac({"status", "--json"});
    EXPECT_TRUE(Contains(json.Out(), R"({"source": "domain-group-policy", "where": ")" +
                                         JsonText(Narrow(sysvol)) +
                                         R"(\\Registry.pol", "name": "Workstations", "readable": false, )"))
        << json;
    const KestravacRun unknownRun = RunKestravac({"disable"});
    // Unknown values give a warning but no exit code 7, the same rule as for a damaged local file.
    EXPECT_EQ(unknownRun.exitCode, 0) << unknownRun;
    EXPECT_EQ(unknownRun.Err(), "kestravac: warning: " + unknown + "\n");

    // Windows' cached copy of its computer settings.
    SystemFileGuard cache(L"GroupPolicy\\DataStore\\0\\sysvol\\corp.example\\Policies\\" + Widen(kGpoGuid) +
                          L"\\Machine\\Registry.pol");
    // With a copy to read, the same object turns from unknown into a conflict: its 0 and 4 stand
    // against the 1 and 1 that disable wants.
    ASSERT_TRUE(cache.Write(RegistryPolBytes({AuDword("NoAutoUpdate", 0), AuDword("AUOptions", 4)})));
    const KestravacRun run = RunKestravac({"disable"});
    EXPECT_EQ(run.exitCode, kExitOtherSourceDiffers) << run;
    // The earlier disable had already left these values, so this run exits 7 with the registry
    // values the same as before.
    EXPECT_EQ(ReadPolicyValues(), Dwords(1, 1, 1));
    // The message names the cached file that was read, not the SysVol path shown while the values
    // were unknown.
    EXPECT_EQ(run.Err(), "kestravac: warning: The domain Group Policy object \"Workstations\" (" +
                             Narrow(cache.Path()) + ") sets NoAutoUpdate 0, AUOptions 4" + kGroupPolicyPutsBack +
                             "\n");
}

}  // namespace
}  // namespace kestrava::test
