// kestravac pause, resume, defer, drivers, pin and unpin as a script runs
// them: the values they leave beside the Automatic Updates key, read back
// by Wine's own reg.exe; what they print; a refused write leaving every
// value as it was; bad usage writing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/kestravac_commands.h"
#include "tests/cli/controls_read_back.h"
#include "tests/cli/kestravac_fixture.h"
#include "tests/support/key_dacl_guard.h"
#include "tests/support/refusing_writer.h"
#include "update/change/change_lock.h"
#include "update/controls/update_controls.h"

namespace kestrava::test {
namespace {

constexpr char kUnchangedText[] = "Unchanged: the machine was already in this state.";

std::wstring ControlsPath() {
    return Widen(kControlsKeyPath);
}

// Every value under the WindowsUpdate key and its subkeys, flattened, to
// compare the whole key before and after.
void Flatten(const RegistryTree& tree, const std::wstring& prefix,
             std::vector<std::pair<std::wstring, RegistryValue>>& flat) {
    // A value of a subkey gets the path as part of its name: NoAutoUpdate in the subkey AU becomes
    // "AU\NoAutoUpdate". Values with the same name in different keys therefore stay distinct.
    for (const auto& [name, value] : tree.values) {
        flat.emplace_back(prefix + name, value);
    }
    for (const auto& [name, subkey] : tree.subkeys) {
        Flatten(subkey, prefix + name + L"\\", flat);
    }
}
// A missing key gives an empty list, the same as a key without values, so tests that care about
// the key itself ask SaveRegistryTree.
std::vector<std::pair<std::wstring, RegistryValue>> WholeKey() {
    std::vector<std::pair<std::wstring, RegistryValue>> flat;
    if (const std::optional<RegistryTree> tree = SaveRegistryTree(ControlsPath())) {
        Flatten(*tree, L"", flat);
    }
    // Sorted because a value that was removed and put back may be enumerated in another place.
    // Comparing by name is enough, as a full name occurs only once.
    std::sort(flat.begin(), flat.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return flat;
}

// Fixture for the values beside the Automatic Updates key. It adds a known starting state to the
// base fixture, and the tests compare against that state afterwards.
class KestravacControlsTest : public KestravacTest {
protected:
    // The key as a machine with earlier settings holds it: the Automatic
    // Updates values, another policy beside the controls, none of them.
    static ::testing::AssertionResult PrepareControls() {
        // The deletion has to come first: it takes the subkeys along, so it would also remove the
        // Automatic Updates values that Prepare writes.
        if (!DeleteRegistryTree(ControlsPath())) {
            return ::testing::AssertionFailure() << "could not delete the WindowsUpdate key";
        }
        if (!Prepare(Dwords(0, 3, 1), SERVICE_DEMAND_START)) {
            return ::testing::AssertionFailure() << "could not prepare the policy";
        }
        // Adds one value and leaves the Automatic Updates subkey in place. WUServer is the
        // bystander that later checks expect to find unchanged.
        if (!WriteRegistryTree(ControlsPath(), RegistryTree{{{L"WUServer", BytesValue(REG_SZ, {'w', 0, 0, 0})}}, {}})) {
            return ::testing::AssertionFailure() << "could not write WUServer";
        }
        return ::testing::AssertionSuccess();
    }
};

// Each command, then the same again on a machine already in that state.
TEST_F(KestravacControlsTest, EachCommandWritesItsValuesReadBackByRegQuery) {
    // A pause is stored as its start date and runs for 35 days, so a shorter one is dated back:
    // for 7 days the start is 7 - 35 = -28, that is 28 days ago. Without --days it starts today
    // and runs the full length. reg.exe prints numbers in hexadecimal, so 365 days read back as
    // 0x16d. A deferral of 0 days is still written, with its flag set to 1, and is not the same as
    // an absent one.
    const struct {
        std::initializer_list<const char*> arguments;
        std::vector<std::pair<const char*, std::string>> values;  // reg query's words
        std::vector<const char*> lines;                           // in the output
    } cases[] = {
        {{"pause"},
         {{"PauseFeatureUpdatesStartTime", "REG_SZ " + LocalDateFromToday(0)},
          {"PauseQualityUpdatesStartTime", "REG_SZ " + LocalDateFromToday(0)}},
         {"PauseFeatureUpdatesStartTime: absent -> REG_SZ \""}},
        {{"pause", "--days", "7"},
         {{"PauseFeatureUpdatesStartTime", "REG_SZ " + LocalDateFromToday(7 - 35)},
          {"PauseQualityUpdatesStartTime", "REG_SZ " + LocalDateFromToday(7 - 35)}},
         {"PauseQualityUpdatesStartTime: absent -> REG_SZ \""}},
        {{"defer", "--feature", "365", "--quality", "4"},
         {{"DeferFeatureUpdates", "REG_DWORD 0x1"},
          {"DeferFeatureUpdatesPeriodInDays", "REG_DWORD 0x16d"},
          {"DeferQualityUpdates", "REG_DWORD 0x1"},
          {"DeferQualityUpdatesPeriodInDays", "REG_DWORD 0x4"}},
         {"DeferFeatureUpdatesPeriodInDays: absent -> 365\n",
          "Deferral set: feature updates deferred 365 days, quality updates 4 days.\n"}},
        {{"defer", "--quality", "0"},
         {{"DeferFeatureUpdates", "absent"}, {"DeferQualityUpdates", "REG_DWORD 0x1"},
          {"DeferQualityUpdatesPeriodInDays", "REG_DWORD 0x0"}},
         {"DeferQualityUpdatesPeriodInDays: absent -> 0\n", "DeferFeatureUpdates: absent (unchanged)\n"}},
        {{"drivers", "exclude"},
         {{"ExcludeWUDriversInQualityUpdate", "REG_DWORD 0x1"}},
         {"ExcludeWUDriversInQualityUpdate: absent -> 1\n", "Drivers are kept out of quality updates.\n"}},
        {{"pin", "--product", "Windows 11", "--release", "24H2"},
         {{"TargetReleaseVersion", "REG_DWORD 0x1"},
          {"ProductVersion", "REG_SZ Windows 11"},
          {"TargetReleaseVersionInfo", "REG_SZ 24H2"}},
         {"ProductVersion: absent -> REG_SZ \"Windows 11\"\n", "TargetReleaseVersionInfo: absent -> REG_SZ \"24H2\"\n",
          "Staying on Windows 11 24H2.\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.begin()[0] + std::string(c.arguments.size() > 1 ? " ..." : ""));
        // Every case starts without controls, which is why the expected lines say "absent ->" and
        // why values of an earlier command cannot show up.
        ASSERT_TRUE(PrepareControls());

        const KestravacRun run = RunKestravac(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run;
        for (const auto& [name, words] : c.values) {
            // Compared as type and data together, so a date stored as anything but REG_SZ fails
            // even if it would read the same.
            EXPECT_EQ(RegQuery(name), words) << name;
        }
        for (const char* line : c.lines) {
            EXPECT_TRUE(Contains(run.Out(), line)) << line << "\n" << run;
        }
        // Every value of the controls is shown, before and after.
        for (const char* name : kControlValueNames) {
            // The colon and space end the name, so "DeferFeatureUpdates" is not satisfied by the
            // line of "DeferFeatureUpdatesPeriodInDays".
            EXPECT_TRUE(Contains(run.Out(), std::string(name) + ": ")) << name;
        }
        EXPECT_EQ(ReadPolicyValues(), Dwords(0, 3, 1)) << "the Automatic Updates values stay";
        EXPECT_EQ(ReadRegistryValue(ControlsPath(), L"WUServer"), BytesValue(REG_SZ, {'w', 0, 0, 0}));
        EXPECT_EQ(GetServiceStartType(), SERVICE_DEMAND_START) << "the service is not touched";
        EXPECT_TRUE(IsPlainAscii(run.out));

        const KestravacRun again = RunKestravac(c.arguments);
        EXPECT_EQ(again.exitCode, 0) << again;
        EXPECT_TRUE(Contains(again.Out(), std::string(kUnchangedText) + "\n")) << again;
        // An arrow marks a changed value, so its absence from the whole output shows that the
        // second run changed none.
        EXPECT_FALSE(Contains(again.Out(), " -> ")) << again;
    }
}

// The pause's output names the day it ends: N days from today.
TEST_F(KestravacControlsTest, PauseNamesTheDayItEnds) {
    // Covers both ends of the accepted range, 1 and 35, and a length between them.
    for (const char* days : {"35", "1", "20"}) {
        SCOPED_TRACE(days);
        ASSERT_TRUE(PrepareControls());
        // The end date is worked out before and after the run, as the program reads the clock at
        // some moment between the two.
        const std::string endBefore = LocalDateFromToday(std::atoi(days));
        const KestravacRun run = RunKestravac({"pause", "--days", days});
        const std::string endAfter = LocalDateFromToday(std::atoi(days));
        EXPECT_EQ(run.exitCode, 0) << run;
        // Either day, should the run have crossed midnight.
        EXPECT_TRUE(Contains(run.Out(), "Updates paused until " + endBefore + ".\n") ||
                    Contains(run.Out(), "Updates paused until " + endAfter + ".\n"))
            << run;
    }
}

// All four kinds of control are set before each removal, so a command that removes too much is
// caught as well as one that removes too little.
TEST_F(KestravacControlsTest, EachRemovalTakesOnlyItsOwnValues) {
    const std::vector<const char*> all(kControlValueNames.begin(), kControlValueNames.end());
    const struct {
        const char* command;
        const char* option;
        std::vector<const char*> removed;
        const char* result;
    } cases[] = {
        {"resume", nullptr, {"PauseFeatureUpdatesStartTime", "PauseQualityUpdatesStartTime"},
         "Updates resumed: the pause was removed.\n"},
        {"defer", "--off",
         {"DeferFeatureUpdates", "DeferFeatureUpdatesPeriodInDays", "DeferQualityUpdates",
          "DeferQualityUpdatesPeriodInDays"},
         "Deferrals removed"},
        {"drivers", "include", {"ExcludeWUDriversInQualityUpdate"}, "Drivers come with quality updates again.\n"},
        {"unpin", nullptr, {"TargetReleaseVersion", "ProductVersion", "TargetReleaseVersionInfo"},
         "Release pin removed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(PrepareControls());
        for (const auto& arguments : std::vector<std::vector<const char*>>{
                 {"pause"}, {"defer", "--feature", "30", "--quality", "7"}, {"drivers", "exclude"},
                 {"pin", "--product", "Windows 10", "--release", "22H2"}}) {
            // The argument list starts with the program's name, as it would in main, because
            // KestravacMain takes the same count and array.
            std::vector<const char*> argv = {"kestravac"};
            argv.insert(argv.end(), arguments.begin(), arguments.end());
            SystemRegistryWriter writer;
            cli::TextOut out, err;
            ASSERT_EQ(cli::KestravacMain(static_cast<int>(argv.size()), argv.data(), out, err, writer), 0) << err.text;
        }
        // A null option means the command stands alone; a null pointer must not be passed on as an
        // argument.
        const KestravacRun run = c.option ? RunKestravac({c.command, c.option}) : RunKestravac({c.command});
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_TRUE(Contains(run.Out(), c.result)) << run;
        for (const char* name : all) {
            // The search compares with a std::string so that the characters are compared; two
            // const char* would be compared by address.
            const bool bRemoved = std::find(c.removed.begin(), c.removed.end(), std::string(name)) != c.removed.end();
            // Checks both directions at once: a value listed as removed must be absent, and one
            // not listed must still be there.
            EXPECT_EQ(RegQuery(name) == "absent", bRemoved) << name << ": " << RegQuery(name);
            EXPECT_TRUE(Contains(run.Out(), std::string(name) + ": ")) << name;
        }
        EXPECT_EQ(ReadRegistryValue(ControlsPath(), L"WUServer"), BytesValue(REG_SZ, {'w', 0, 0, 0}));
        EXPECT_EQ(ReadPolicyValues(), Dwords(0, 3, 1));

        // Nothing left to remove: unchanged, and still no failure.
        const KestravacRun again = c.option ? RunKestravac({c.command, c.option}) : RunKestravac({c.command});
        EXPECT_EQ(again.exitCode, 0) << again;
        EXPECT_TRUE(Contains(again.Out(), std::string(kUnchangedText) + "\n")) << again;
    }
    // On a machine without the key at all.
    ASSERT_TRUE(DeleteRegistryTree(ControlsPath()));
    const KestravacRun none = RunKestravac({"unpin"});
    EXPECT_EQ(none.exitCode, 0) << none;
    // Compares the key itself and not its values, since an empty key would also have no values to
    // show.
    EXPECT_FALSE(SaveRegistryTree(ControlsPath()).has_value()) << "a removal creates no key";
}

TEST_F(KestravacControlsTest, ARefusedWriteLeavesEveryValueAsItWas) {
    ASSERT_TRUE(PrepareControls());
    // Done before the key is locked down, as it would be refused afterwards. It gives "defer
    // --off" a value to remove and "defer --quality" one to leave alone.
    ASSERT_EQ(RunKestravac({"defer", "--feature", "10"}).exitCode, 0);
    const auto before = WholeKey();
    // The descriptor is a protected access list with a single entry: read access to the key for
    // everyone. Nothing is inherited and nobody is granted writing, while WholeKey can still read
    // the values for the comparison.
    KeyDaclGuard denial(ControlsPath(), L"D:P(A;;KR;;;WD)");
    ASSERT_TRUE(denial.Set());

    for (const auto& arguments : std::vector<std::initializer_list<const char*>>{
             {"pause"}, {"resume"}, {"defer", "--off"}, {"defer", "--quality", "3"}, {"drivers", "exclude"},
             {"pin", "--product", "Windows 11", "--release", "24H2"}, {"unpin"}}) {
        SCOPED_TRACE(arguments.begin()[0]);
        // A removal too: the key cannot be opened for writing.
        const KestravacRun run = RunKestravac(arguments);
        EXPECT_EQ(run.exitCode, 3) << run;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.Err(), "the policy HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate "
                                        "could not be changed (access denied)."))
            << run;
        EXPECT_TRUE(Contains(run.Err(), "The policy was left as it was.\n")) << run;
        // Compared after each command and not once at the end, so a failure is reported under the
        // command that caused it.
        EXPECT_EQ(WholeKey(), before);
    }
}

// A write refused part-way (which a real registry cannot be made to do on
// demand): what was written goes back, with its own type.
TEST_F(KestravacControlsTest, AChangeRefusedPartWayIsPutBack) {
    // Exit code 3 stands for a change that was fully undone, 6 for one whose undo was refused too.
    // The refused value comes late in each change, so there is earlier work to put back.
    const struct {
        std::vector<const char*> argv;
        const char* refused;
        bool bRefuseUndo;
        int exitCode;
    } cases[] = {
        {{"kestravac", "pin", "--product", "Windows 11", "--release", "24H2"}, "TargetReleaseVersionInfo", false, 3},
        {{"kestravac", "defer", "--feature", "20", "--quality", "5"}, "DeferQualityUpdatesPeriodInDays", false, 3},
        {{"kestravac", "pause"}, "PauseQualityUpdatesStartTime", false, 3},
        {{"kestravac", "unpin"}, "TargetReleaseVersionInfo", false, 3},
        {{"kestravac", "pin", "--product", "Windows 11", "--release", "24H2"}, "TargetReleaseVersionInfo", true, 6},
    };
    // Each case starts with values already present. The pause has to turn a DWORD into a date
    // string and then bring the DWORD back, which a put-back that kept only the text would get
    // wrong. The byte lists are UTF-16 strings with their terminating null: "Win", "22H2" and "1".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argv[1]) + ", refusing " + c.refused + (c.bRefuseUndo ? " and the undo" : ""));
        ASSERT_TRUE(PrepareControls());
        // Earlier settings, one of them of another type than Windows expects.
        ASSERT_TRUE(WriteRegistryTree(
            ControlsPath(),
            RegistryTree{{{L"TargetReleaseVersion", DwordValue(1)},
                          {L"ProductVersion", BytesValue(REG_SZ, {'W', 0, 'i', 0, 'n', 0, 0, 0})},
                          {L"TargetReleaseVersionInfo", BytesValue(REG_SZ, {'2', 0, '2', 0, 'H', 0, '2', 0, 0, 0})},
                          {L"DeferQualityUpdates", BytesValue(REG_SZ, {'1', 0, 0, 0})},
                          {L"PauseFeatureUpdatesStartTime", DwordValue(20261201)}},
                         {}}));
        const auto before = WholeKey();

        // Handed straight to KestravacMain, since a writer that refuses one chosen value exists
        // only inside this process.
        RefusingWriter writer(c.refused, c.bRefuseUndo);
        cli::TextOut out, err;
        EXPECT_EQ(cli::KestravacMain(static_cast<int>(c.argv.size()), c.argv.data(), out, err, writer), c.exitCode)
            << err.text;
        EXPECT_EQ(out.text, "");
        if (c.exitCode == 3) {
            EXPECT_TRUE(Contains(err.text, "The policy was left as it was.\n")) << err.text;
            EXPECT_EQ(WholeKey(), before);
        } else {
            EXPECT_TRUE(Contains(err.text, "the policy may be partly changed")) << err.text;
            // TargetReleaseVersion is already 1 and TargetReleaseVersionInfo is refused, so
            // ProductVersion, changed from "Win" to "Windows 11", is what makes the key differ.
            EXPECT_NE(WholeKey(), before) << "the undo was refused: partly changed, as said";
        }
        // Holds in both outcomes: even a failed undo of the controls must not reach the Automatic
        // Updates values.
        EXPECT_EQ(ReadPolicyValues(), Dwords(0, 3, 1));
    }
}

// The controls take the machine-wide change lock as every change does.
TEST_F(KestravacControlsTest, AChangeInProgressKeepsThemWaitingAndTheyTouchNothing) {
    ASSERT_TRUE(PrepareControls());
    const auto before = WholeKey();
    {
        // The lock belongs to this test and the commands run as separate programs. It sits in an
        // inner scope so that it is released before the last run.
        ChangeLock held(0);
        ASSERT_TRUE(held.Held());
        // The waiting time is accepted before and after the command. The values 0 and 1 keep the
        // test short while the lock is certain not to come free.
        for (const auto& arguments : std::vector<std::initializer_list<const char*>>{
                 {"--wait", "0", "pause"}, {"defer", "--quality", "3", "--wait", "1"}, {"unpin", "--wait", "0"}}) {
            // Picks the command's name for the trace: index 2 when the line begins with --wait and
            // its value, otherwise index 0. For the first case that gives "pause".
            SCOPED_TRACE(arguments.begin()[arguments.begin()[0] == std::string("--wait") ? 2 : 0]);
            const KestravacRun run = RunKestravac(arguments);
            // Exit code 5 is kept for a lock that did not come free in time, so a script can tell
            // it from a refused write and try again.
            EXPECT_EQ(run.exitCode, 5) << run;
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(Contains(run.Err(), "Another change to Automatic Updates is in progress")) << run;
            EXPECT_EQ(WholeKey(), before);
        }
    }
    // The same command with no waiting time now succeeds, so the failures above came from the lock
    // and not from the arguments.
    const KestravacRun after = RunKestravac({"--wait", "0", "pause"});
    EXPECT_EQ(after.exitCode, 0) << after;
}

// A pause and a disable started together, round after round: one waits for
// the other, and the machine ends with the whole result of each (the pause
// touches neither the Automatic Updates values nor the service).
TEST_F(KestravacControlsTest, PauseAndDisableStartedTogetherEndInTheWholeResultOfEach) {
    // Which of the two gets the lock first varies from run to run, so one round would prove
    // little.
    constexpr int kRounds = 10;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(PrepareControls());
        // PrepareControls leaves the service on demand start. Automatic is set here because the
        // line expected from disable at the end names it as the old start type.
        ASSERT_TRUE(SetServiceStartType(SERVICE_AUTO_START));
        const std::string today = LocalDateFromToday(0);
        // Each thread writes only its own result, and both are read after the joins, so no further
        // locking is needed in the test.
        KestravacRun pause, disable;
        std::thread pauseThread([&pause] { pause = RunKestravac({"pause"}); });
        std::thread disableThread([&disable] { disable = RunKestravac({"disable"}); });
        pauseThread.join();
        disableThread.join();

        EXPECT_EQ(pause.exitCode, 0) << pause;
        EXPECT_EQ(disable.exitCode, 0) << disable;
        const std::string pausedOn = RegQuery("PauseFeatureUpdatesStartTime");
        // Accepts the date from before the start or the date now, in case midnight fell within the
        // round.
        EXPECT_TRUE(pausedOn == "REG_SZ " + today || pausedOn == "REG_SZ " + LocalDateFromToday(0)) << pausedOn;
        // Both dates come from a single pause, so they must agree with each other whichever day it
        // was.
        EXPECT_EQ(RegQuery("PauseQualityUpdatesStartTime"), pausedOn);
        EXPECT_EQ(ReadPolicyValues(), Dwords(1, 1, 1));
        EXPECT_EQ(GetServiceStartType(), SERVICE_DISABLED);
        EXPECT_EQ(ReadRegistryValue(ControlsPath(), L"WUServer"), BytesValue(REG_SZ, {'w', 0, 0, 0}));
        // Each found what it changed as it was before: the other one left it alone.
        EXPECT_TRUE(Contains(pause.Out(), "PauseFeatureUpdatesStartTime: absent -> REG_SZ \"")) << pause;
        EXPECT_TRUE(Contains(disable.Out(), "NoAutoUpdate: 0 -> 1\n")) << disable;
        EXPECT_TRUE(Contains(disable.Out(), "Service start type: automatic (2) -> disabled (4)\n")) << disable;
        // Stops at the first failing round, so the report shows that round alone and is not
        // followed by more of the same.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

// Windows' own read-back of a pause, put back at scope end.
class UpdatePolicySettings {
public:
    // Taken before the test writes anything. If the key does not exist, the saved state is empty,
    // and the destructor reads that as "leave it absent".
    UpdatePolicySettings() : m_saved(SaveRegistryTree(Path())) {}
    // Deletes before it writes, because writing the old tree over the present one would leave
    // behind values that the test had added.
    ~UpdatePolicySettings() {
        DeleteRegistryTree(Path());
        if (m_saved) {
            WriteRegistryTree(Path(), *m_saved);
        }
    }
    // Not copyable: each copy would restore the key at its own end of scope, and the first to go
    // would undo the test's values too early.
    UpdatePolicySettings(const UpdatePolicySettings&) = delete;
    UpdatePolicySettings& operator=(const UpdatePolicySettings&) = delete;

    static std::wstring Path() { return Widen(kUpdatePolicySettingsKeyPath); }

private:
    std::optional<RegistryTree> m_saved;
};

TEST_F(KestravacControlsTest, StatusSaysWhatWindowsWillDoAndWhatItReports) {
    ASSERT_TRUE(PrepareControls());
    UpdatePolicySettings settings;
    // These two values stand in for what Windows reports. They are set to differ, 1 for feature
    // and 0 for quality, so that the JSON must say "paused" for one and "not paused" for the other
    // and cannot mix them up.
    ASSERT_TRUE(WriteRegistryTree(UpdatePolicySettings::Path(),
                                  RegistryTree{{{L"PausedFeatureStatus", DwordValue(1)},
                                                {L"PausedQualityStatus", DwordValue(0)}},
                                               {}}));
    // Four commands one after the other, each adding to what the earlier ones left. Status must
    // then join all of them in one line, which would also show if a later command had cleared an
    // earlier control.
    for (const auto& arguments : std::vector<std::initializer_list<const char*>>{
             {"pause", "--days", "35"}, {"defer", "--feature", "365", "--quality", "4"}, {"drivers", "exclude"},
             {"pin", "--product", "Windows 11", "--release", "24H2"}}) {
        ASSERT_EQ(RunKestravac(arguments).exitCode, 0);
    }
    // A pause of 35 days starts today, so the start dates expected below are today's and the end
    // is 35 days on.
    const std::string until = LocalDateFromToday(35);

    const KestravacRun status = RunKestravac({"status"});
    EXPECT_EQ(status.exitCode, 0) << status;
    EXPECT_TRUE(Contains(status.Out(), "Current AutoUpdate Status: ENABLED\nUpdates: automatic (download); paused until " +
                                           until + "; feature updates deferred 365 days, quality updates 4 days; "
                                           "drivers excluded; staying on Windows 11 24H2\n"))
        << status;
    EXPECT_TRUE(Contains(status.Out(), "Controls: HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\n"
                                       "  PauseFeatureUpdatesStartTime: REG_SZ \"" + LocalDateFromToday(0) + "\"\n"))
        << status;
    EXPECT_TRUE(Contains(status.Out(), "  TargetReleaseVersionInfo: REG_SZ \"24H2\"\n")) << status;

    const KestravacRun json = RunKestravac({"status", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json;
    // "until" is worked out from the start dates, while "windows_reports" comes from the two
    // status values written above; the two may disagree, and both are shown.
    EXPECT_TRUE(Contains(json.Out(), "\"pause\": {\"feature_start\": \"" + LocalDateFromToday(0) + "\", \"quality_start\": \"" +
                                         LocalDateFromToday(0) + "\", \"until\": \"" + until +
                                         "\", \"windows_reports\": {\"feature\": \"paused\", \"quality\": \"not paused\"}}"))
        << json;
    EXPECT_TRUE(Contains(json.Out(), R"("defer": {"feature_days": 365, "quality_days": 4})")) << json;
    EXPECT_TRUE(Contains(json.Out(), R"("drivers_excluded": true)")) << json;
    EXPECT_TRUE(Contains(json.Out(), R"("pin": {"product": "Windows 11", "release": "24H2"})")) << json;

    // A flag without its days, and the service disabled under a pause.
    ASSERT_TRUE(WriteRegistryTree(ControlsPath(), RegistryTree{{{L"DeferFeatureUpdatesPeriodInDays", RegistryValue{}}}, {}}));
    // Removed directly in the registry, not by a command, as the commands always write or remove
    // the flag and its days together. DeferFeatureUpdates stays at 1 without a number of days.
    ASSERT_EQ(RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, ControlsPath().c_str(), L"DeferFeatureUpdatesPeriodInDays"),
              ERROR_SUCCESS);
    ASSERT_TRUE(SetServiceStartType(SERVICE_DISABLED));
    const KestravacRun notes = RunKestravac({"status", "--json"});
    // The missing number becomes null, not 0, since 0 days is a valid deferral. The quality
    // deferral is unaffected.
    EXPECT_TRUE(Contains(notes.Out(), R"("defer": {"feature_days": null, "quality_days": 4})")) << notes;
    // The backslashes are JSON's own escapes for quotes inside a string. The expected piece ends
    // before the closing quote, so the wording after it is left open.
    EXPECT_TRUE(Contains(notes.Out(), R"({"code": "control-value-invalid", "value": "DeferFeatureUpdatesPeriodInDays", "text": "\"DeferFeatureUpdatesPeriodInDays\" is absent while \"DeferFeatureUpdates\" is 1)"))
        << notes;
    // "value" is null here because the note is about the service and not about one registry value.
    EXPECT_TRUE(Contains(notes.Out(), R"({"code": "controls-inert-service-disabled", "value": null, )")) << notes;
    const KestravacRun text = RunKestravac({"status"});
    EXPECT_TRUE(Contains(text.Out(), "Note: While the Windows Update service is disabled, the Microsoft Store and "
                                     "winget's store source cannot download apps;"))
        << text;
}

// What disable writes (NoAutoRebootWithLoggedOnUsers 1 with AUOptions 1)
// gets no note about a restart while updates are off; disable says what a
// disabled service costs.
TEST_F(KestravacControlsTest, DisableSaysWhatItCostsAndNoRestartNoteFollows) {
    ASSERT_TRUE(PrepareControls());
    const KestravacRun disable = RunKestravac({"disable"});
    EXPECT_EQ(disable.exitCode, 0) << disable;
    EXPECT_TRUE(Contains(disable.Out(), "Successfully Disabled 'Windows Automatic Updates' on your system.\nWhile the "
                                        "Windows Update service is disabled, the Microsoft Store and winget's store "
                                        "source cannot download apps; 'kestravac pause' and 'kestravac defer' hold "
                                        "updates back and keep them working.\n"))
        << disable;
    const KestravacRun status = RunKestravac({"status", "--json"});
    EXPECT_EQ(status.exitCode, 0) << status;
    // Looks for the note's code and not its text, so a change of wording cannot make this check
    // pass by accident.
    EXPECT_FALSE(Contains(status.Out(), "no-reboot-ignored")) << status;
    EXPECT_TRUE(Contains(status.Out(), R"("status": "disabled")")) << status;
}

// defaults restores the Automatic Updates values and the service only; it
// says which controls stay and how to clear them.
TEST_F(KestravacControlsTest, DefaultsLeavesTheControlsAndSaysHowToClearThem) {
    // Only two of the four kinds of control are set. The message must name the pause and the pin
    // and say nothing about deferrals or drivers.
    ASSERT_TRUE(PrepareControls());
    ASSERT_EQ(RunKestravac({"pause"}).exitCode, 0);
    ASSERT_EQ(RunKestravac({"pin", "--product", "Windows 10", "--release", "22H2"}).exitCode, 0);
    const auto controls = WholeKey();

    const KestravacRun run = RunKestravac({"defaults"});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(ReadPolicyValues(), PolicyValues{});
    // One value of each control is read back, so the message is checked against the registry and
    // not only against itself.
    EXPECT_EQ(RegQuery("TargetReleaseVersionInfo"), "REG_SZ 22H2");
    EXPECT_EQ(RegQuery("PauseQualityUpdatesStartTime"), "REG_SZ " + LocalDateFromToday(0));
    EXPECT_TRUE(Contains(run.Out(), "Windows' defaults restored.\nThe update controls stay as they are: the pause "
                                    "(clear it with 'kestravac resume'); the release pin (clear it with 'kestravac "
                                    "unpin').\n"))
        << run;

    // Uses the very commands that the message recommends, then runs defaults again: with no
    // controls left, the sentence about them must be gone.
    ASSERT_EQ(RunKestravac({"resume"}).exitCode, 0);
    ASSERT_EQ(RunKestravac({"unpin"}).exitCode, 0);
    const KestravacRun clean = RunKestravac({"defaults"});
    EXPECT_FALSE(Contains(clean.Out(), "update controls")) << clean;
}

TEST_F(KestravacControlsTest, BadUsageWritesNothing) {
    ASSERT_TRUE(PrepareControls());
    // Leaves a deferral in place, so a command line that was rejected too late would show as a
    // changed or missing value.
    ASSERT_EQ(RunKestravac({"defer", "--feature", "10"}).exitCode, 0);
    const auto before = WholeKey();
    // The numbers lie just outside the limits: 0 and 36 around a pause of 1 to 35 days, 366 after
    // the longest feature deferral of 365, and 31 for quality. The release is case-sensitive, so
    // "24h2" is refused where "24H2" is accepted; a pin needs both product and release, and --off
    // cannot be combined with a number of days.
    const std::initializer_list<const char*> bad[] = {
        {"pause", "--days", "0"},
        {"pause", "--days", "36"},
        {"defer"},
        {"defer", "--feature", "366"},
        {"defer", "--feature", "2 years"},
        {"defer", "--quality", "31"},
        {"defer", "--off", "--quality", "3"},
        {"drivers"},
        {"pin", "--product", "Windows 12", "--release", "24H2"},
        {"pin", "--product", "Windows 11", "--release", "24h2"},
        {"pin", "--product", "Windows 11"},
        {"unpin", "now"},
    };
    for (const auto& arguments : bad) {
        // Shows the first two words of the command line, or the first alone when there is no
        // second one to read.
        SCOPED_TRACE(arguments.begin()[0] + std::string(arguments.size() > 1 ? std::string(" ") + arguments.begin()[1] : ""));
        const KestravacRun run = RunKestravac(arguments);
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.Err(), "\n\nUsage: kestravac <command> [options]\n")) << run;
        // The whole key is compared, so this covers the deferral set above, the Automatic Updates
        // values and WUServer in one step.
        EXPECT_EQ(WholeKey(), before);
    }
}

}  // namespace
}  // namespace kestrava::test
