// kestravac status and check, run as a script runs them, on machines in
// several states; the verdict must be the window's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "tests/cli/kestravac_fixture.h"
#include "tests/support/event_log_count.h"
#include "update/status/auto_update_status.h"

namespace kestrava::test {
namespace {

// Where a note says what the System log holds of the service.
constexpr char kNoRecordPart[] = "; the System log holds no record";

// One machine state and what kestravac must say of it. The policy and startType fields set the
// machine up, on is the verdict expected, and the two lists are searched for in the text and JSON
// reports. The name also becomes part of the test's name.
struct StatusCase {
    const char* name;
    std::optional<PolicyValues> policy;  // nullopt: no policy key
    std::optional<DWORD> startType;      // nullopt: no wuauserv service
    bool on;
    std::vector<std::string> textLines;  // lines the text report must hold
    std::vector<std::string> jsonParts;
};

// Counts occurrences, overlapping ones included, since each search resumes one character after the
// last hit: "aa" is found twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// GoogleTest finds this overload by the argument's namespace and prints the case's name in
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

// The digit and its terminator in UTF-16LE make four bytes, the size of a REG_DWORD, so only the
// type tells the two apart. It must stand before kStatusCases, which copies it during
// initialization.
const RegistryValue kStringOne = BytesValue(REG_SZ, {'1', 0, 0, 0});
// Said wherever the service is disabled.
constexpr char kServiceDisabledNote[] =
    "Note: While the Windows Update service is disabled, the Microsoft Store and winget's store source cannot "
    "download apps; 'kestravac pause' and 'kestravac defer' hold updates back and keep them working.";

// A row must list every note its state brings, because the test also counts them. The note about a
// disabled service belongs to the text report alone: the second row expects it there and still
// expects an empty "notes" list in JSON.
const StatusCase kStatusCases[] = {
    {"fresh machine", std::nullopt, SERVICE_DEMAND_START, true,
     {"Current AutoUpdate Status: ENABLED",
      "Policy key: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU (64-bit registry view), absent",
      "  NoAutoUpdate: absent", "  AUOptions: absent", "  NoAutoRebootWithLoggedOnUsers: absent",
      "Service wuauserv: manual (3), stopped"},
     {R"("status": "enabled")", R"("key_exists": false)", R"("registry_view": 64)", R"("start_type": "manual")",
      R"("notes": [])"}},
    {"policy off, service disabled", Dwords(1, 1, 0), SERVICE_DISABLED, false,
     {"Current AutoUpdate Status: DISABLED", "  NoAutoUpdate: 1", "  AUOptions: 1",
      "  NoAutoRebootWithLoggedOnUsers: 0", "Service wuauserv: disabled (4), stopped", kServiceDisabledNote},
     {R"("status": "disabled")", R"("NoAutoUpdate": {"present": true, "type": "REG_DWORD", "type_code": 4, "size": 4, "data": 1})",
      R"("notes": [])"}},
    {"policy off, service set to manual again", Dwords(1, 1, 0), SERVICE_DEMAND_START, false,
     {"Current AutoUpdate Status: DISABLED", "Service wuauserv: manual (3), stopped",
      // Wine's System log holds nothing: no record is found, and none is guessed.
      "Note: The policy turns Automatic Updates off, but the Windows Update service is set to start again; the "
      "System log holds no record of a change to its start type in the period searched (the System log: 0 records "
      "of the last 30 days)."},
     {R"("code": "policy-off-service-set-to-start")", R"("last_service_change": null,)"}},
    {"policy on, service disabled", Dwords(0, 3, 0), SERVICE_DISABLED, false,
     {"Current AutoUpdate Status: DISABLED", "  NoAutoUpdate: 0", "  AUOptions: 3",
      "Note: The policy turns Automatic Updates on, but the Windows Update service is disabled.",
      kServiceDisabledNote},
     {R"("status": "disabled")", R"("code": "policy-on-service-disabled")"}},
    {"policy on, service automatic, no restart with download", Dwords(0, 3, 1), SERVICE_AUTO_START, true,
     {"Current AutoUpdate Status: ENABLED", "Service wuauserv: automatic (2), stopped",
      "Note: \"NoAutoRebootWithLoggedOnUsers\" is 1 while \"AUOptions\" is not 4: Windows ignores it."},
     {R"("start_type_code": 2)", R"("code": "no-reboot-ignored")"}},
    // The window's rule takes the first 4 bytes: "1" in UTF-16 is 0x31, not 0.
    {"NoAutoUpdate stored as a string", PolicyValues{kStringOne, DwordValue(3), DwordValue(0)},
     SERVICE_DISABLED, false,
     {"Current AutoUpdate Status: DISABLED", "  NoAutoUpdate: REG_SZ \"1\"",
      "Note: \"NoAutoUpdate\" is stored as REG_SZ, not REG_DWORD: the status reads its first bytes, as the window "
      "does, but Windows expects a REG_DWORD and may ignore it.",
      kServiceDisabledNote},
     {R"("NoAutoUpdate": {"present": true, "type": "REG_SZ", "type_code": 1, "size": 4, "data": "1"})",
      R"("code": "value-not-dword", "value": "NoAutoUpdate")"}},
    {"no policy, service missing", std::nullopt, std::nullopt, true,
     {"Current AutoUpdate Status: ENABLED", "Service wuauserv: missing"},
     {R"("present": false,)", R"("start_type": null)", R"("running": null)"}},
    {"policy off, service missing", Dwords(1, 1, 0), std::nullopt, false,
     {"Current AutoUpdate Status: DISABLED", "Service wuauserv: missing"}, {R"("status": "disabled")"}},
};

class KestravacStatusTest : public KestravacTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(KestravacStatusTest, ShowsTheWindowsVerdictAndEachPiece) {
    const StatusCase& c = GetParam();
    // Declared outside the branch so that the service stays removed through all the kestravac runs
    // below and the guard ends only with the test.
    std::optional<ServiceRemovalGuard> removal;
    if (c.startType) {
        ASSERT_TRUE(Prepare(c.policy, *c.startType));
    } else {
        // Prepare needs a start type even when the row wants no service, so the service is set to
        // manual first and removed afterwards.
        ASSERT_TRUE(Prepare(c.policy, SERVICE_DEMAND_START));
        removal.emplace();
        ASSERT_TRUE(removal->Removed());
    }
    // The window's own reading of the same machine.
    ASSERT_EQ(ReadAutoUpdateStatus() != FALSE, c.on);

    const KestravacRun text = RunKestravac({"status"});
    ASSERT_EQ(text.exitCode, 0) << text;
    EXPECT_EQ(text.err, "");
    EXPECT_TRUE(IsPlainAscii(text.out));
    // The added line end lets the first line be searched for like the others, as "\n" + line +
    // "\n", so a longer line that merely contains the text does not match.
    const std::string lines = "\n" + text.Out();
    // What the System log records of the service is known only of an empty
    // log (Wine's); of another only the note's start is.
    const bool bSystemLogEmpty = EventLogRecordCount(L"System") == 0;
    for (const std::string& line : c.textLines) {
        // On a System log with records, the note for "policy off, service set to manual again" is
        // cut before "; the System log holds no record". What remains ends in "is set to start
        // again" and gets no line end, so any continuation matches.
        const std::size_t logPart = line.find(kNoRecordPart);
        const std::string expected =
            bSystemLogEmpty || logPart == std::string::npos ? line + "\n" : line.substr(0, logPart);
        EXPECT_TRUE(Contains(lines, "\n" + expected)) << "missing line: " << line << "\n" << text;
    }
    // rfind with position 0 can match only at the start of the line. Comparing the counts catches
    // a note that kestravac prints but the row does not list, which the search above would miss.
    const auto expectedNotes = std::count_if(c.textLines.begin(), c.textLines.end(),
                                             [](const std::string& line) { return line.rfind("Note: ", 0) == 0; });
    EXPECT_EQ(CountOf(lines, "\nNote: "), static_cast<std::size_t>(expectedNotes)) << text;

    const KestravacRun json = RunKestravac({"status", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json;
    EXPECT_TRUE(IsPlainAscii(json.out));
    // Checked before front() and size() - 2 are used, which need at least two characters.
    ASSERT_GE(json.Out().size(), 2u) << json;
    EXPECT_EQ(json.Out().front(), '{');
    EXPECT_EQ(json.Out().substr(json.Out().size() - 2), "}\n");
    for (const std::string& part : c.jsonParts) {
        // The null expected for "last_service_change" holds only with an empty System log, so that
        // part is skipped elsewhere while the row's other parts are still checked.
        if (bSystemLogEmpty || part.find("last_service_change") == std::string::npos) {
            EXPECT_TRUE(Contains(json.Out(), part)) << "missing: " << part << "\n" << json;
        }
    }

    // Both expectations are run on the same machine, so one must exit 0 and the other 1. A check
    // that ignored its argument would fail one of them.
    const KestravacRun expectEnabled = RunKestravac({"check", "--expect", "enabled"});
    const KestravacRun expectDisabled = RunKestravac({"check", "--expect", "disabled"});
    EXPECT_EQ(expectEnabled.exitCode, c.on ? 0 : 1) << expectEnabled;
    EXPECT_EQ(expectDisabled.exitCode, c.on ? 1 : 0) << expectDisabled;
    // The current status is printed whether or not the expectation was met, so this holds for rows
    // where the exit code is 1 as well.
    EXPECT_EQ(expectEnabled.Out(), std::string(c.on ? "Current AutoUpdate Status: ENABLED\n"
                                                    : "Current AutoUpdate Status: DISABLED\n"));
}

INSTANTIATE_TEST_SUITE_P(MachineStates, KestravacStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& testCase) {
                             std::string name;
                             for (const char* p = testCase.param.name; *p != '\0'; ++p) {
                                 // GoogleTest allows only letters, digits and underscores here.
                                 // "policy off, service missing" becomes
                                 // "policy_off__service_missing", with one underscore for the
                                 // comma and one for the space, so two case names must differ in
                                 // more than punctuation. The cast keeps isalnum within the range
                                 // it accepts.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace kestrava::test
