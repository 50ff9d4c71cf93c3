// kestravac enable, disable and defaults as a script runs them: the values
// and start type they leave, what they print, and their exit codes when the
// policy or the service cannot be changed.
#include <gtest/gtest.h>


#include "cli/kestravac_commands.h"
#include "tests/cli/kestravac_fixture.h"
#include "tests/cli/machine_guards.h"
#include "tests/support/refusing_writer.h"
#include "update/change/change_event.h"

namespace kestrava::test {
namespace {

// Upper limit for the service to reach a state after a command has returned.
constexpr DWORD kSettleMs = 10000;
constexpr char kEnabledText[] = "Successfully Enabled 'Windows Automatic Updates' on your system.";
constexpr char kDisabledText[] = "Successfully Disabled 'Windows Automatic Updates' on your system.";
constexpr char kUnchangedText[] = "Unchanged: the machine was already in this state.";

std::wstring PolicyPath() {
    return Widen("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU");
}
std::wstring WindowsUpdatePath() {
    return Widen("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate");
}

// Every case starts from the disabled state, so each of the three values and the start type has
// something to change or keep. The Dwords arguments stand for NoAutoUpdate, AUOptions and
// NoAutoRebootWithLoggedOnUsers, in that order.
TEST_F(KestravacTest, EnableWritesTheWindowsValuesForEachBehaviour) {
    const struct {
        std::initializer_list<const char*> arguments;
        DWORD options;
        DWORD noReboot;
    } cases[] = {
        {{"enable"}, 3, 1},  // the window's preselection: download, no restart
        {{"enable", "--behaviour", "notify"}, 2, 1},
        {{"enable", "--behaviour", "download", "--allow-restart"}, 3, 0},
        {{"enable", "--behaviour", "install"}, 4, 1},
    };
    for (const auto& c : cases) {
        // Index 2 is the word after --behaviour; the bare "enable" has only one element, so it
        // must not be indexed there.
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments.begin()[2] : "default");
        // Prepared anew for each case, because the case before it leaves the machine enabled.
        ASSERT_TRUE(Prepare(Dwords(1, 1, 1), SERVICE_DISABLED));

        const KestravacRun run = RunKestravac(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadPolicyValues(), Dwords(0, c.options, c.noReboot));
        EXPECT_EQ(GetServiceStartType(), SERVICE_AUTO_START);
        EXPECT_EQ(GetServiceState(), SERVICE_STOPPED) << "enabling does not start the service";
        EXPECT_TRUE(Contains(run.Out(), "NoAutoUpdate: 1 -> 0\n")) << run;
        // The old value is 1 and the cases ask for 2 to 4, so the text looked for is, for example,
        // "AUOptions: 1 -> 3".
        EXPECT_TRUE(Contains(run.Out(), "AUOptions: " + std::string(c.options == 1 ? "1 (unchanged)" : "1 -> ") +
                                            std::to_string(c.options)))
            << run;
        EXPECT_TRUE(Contains(run.Out(), "Service start type: disabled (4) -> automatic (2)\n")) << run;
        EXPECT_TRUE(Contains(run.Out(), std::string(kEnabledText) + "\n")) << run;

        // Again on a machine already in that state.
        const KestravacRun again = RunKestravac(c.arguments);
        // Repeating a command is a success, not an error: a script may run it without first
        // checking the state.
        EXPECT_EQ(again.exitCode, 0) << again;
        EXPECT_TRUE(Contains(again.Out(), "NoAutoUpdate: 0 (unchanged)\n")) << again;
        EXPECT_TRUE(Contains(again.Out(), "Service start type: automatic (2) (unchanged)\n")) << again;
        EXPECT_TRUE(Contains(again.Out(), std::string(kUnchangedText) + "\n")) << again;
    }
}

TEST_F(KestravacTest, DisableStopsAndDisablesTheService) {
    // nullopt leaves the policy values absent, which the output must show as "absent" rather than
    // as 0. The service is automatic and running, so that both the stop and the new start type can
    // be seen.
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_AUTO_START));
    ASSERT_TRUE(StartUpdateService());

    const KestravacRun run = RunKestravac({"disable"});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(ReadPolicyValues(), Dwords(1, 1, 1));
    EXPECT_EQ(GetServiceStartType(), SERVICE_DISABLED);
    // Stopping a service is asynchronous, so the state is waited for instead of being read once.
    EXPECT_TRUE(WaitForServiceState(SERVICE_STOPPED, kSettleMs));
    // The whole output is compared, so an extra, missing or reordered line fails here, while most
    // other tests look only for single lines.
    EXPECT_EQ(run.Out(),
              "NoAutoUpdate: absent -> 1\n"
              "AUOptions: absent -> 1\n"
              "NoAutoRebootWithLoggedOnUsers: absent -> 1\n"
              "Service start type: automatic (2) -> disabled (4)\n" +
                  std::string(kDisabledText) +
                  "\nWhile the Windows Update service is disabled, the Microsoft Store and winget's store source "
                  "cannot download apps; 'kestravac pause' and 'kestravac defer' hold updates back and keep them "
                  "working.\n");
    EXPECT_TRUE(IsPlainAscii(run.out));
}

// A 64-bit client, independent of the program, reads what it wrote: the
// shipped 32-bit kestravac writes the view that 64-bit Windows reads.
TEST_F(KestravacTest, DisableIsReadBackByA64BitRegQuery) {
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    ASSERT_EQ(RunKestravac({"disable"}).exitCode, 0);

    wchar_t system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
    // /reg:64 names the 64-bit view explicitly, so the answer does not depend on whether the
    // reg.exe that runs is a 32-bit or a 64-bit one.
    const KestravacRun query = RunConsoleProgram(std::wstring(system) + L"\\reg.exe",
        {"query", "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU", "/v", "NoAutoUpdate", "/reg:64"});
    EXPECT_EQ(query.exitCode, 0) << query;
    EXPECT_TRUE(Contains(query.Out(), "REG_DWORD")) << query;
    EXPECT_TRUE(Contains(query.Out(), "0x1")) << query;
}

// The policy is written before the service is tried, and a failure at the service does not undo
// it: exit code 4 means that the policy half is done and the service half is not.
TEST_F(KestravacTest, PolicyChangedButServiceMissingExits4) {
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    ServiceRemovalGuard removal;
    ASSERT_TRUE(removal.Removed());

    // Each message is matched as a prefix of stderr. The one for defaults stops at the opening
    // bracket, which leaves the reason after it open.
    const struct {
        const char* command;
        std::optional<PolicyValues> after;
        const char* message;
    } cases[] = {
        {"enable", Dwords(0, 3, 1),
         "kestravac: Automatic Updates were enabled in the policy, but the Windows Update service could not be set "
         "to start automatically. Make sure you have Administrator permissions and try again. (the service "
         "wuauserv does not exist)\n"},
        {"disable", Dwords(1, 1, 1),
         "kestravac: Automatic Updates were disabled in the policy, but the Windows Update service could not be "
         "disabled. Make sure you have Administrator permissions and try again. (the service wuauserv does not "
         "exist)\n"},
        {"defaults", PolicyValues{},
         "kestravac: The policy values were removed, but the Windows Update service could not be set to its "
         "default start type ("},
    };
    // The machine is not prepared again between the cases: disable overwrites what enable wrote,
    // and defaults then has the values of disable to remove.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const KestravacRun run = RunKestravac({c.command});
        EXPECT_EQ(run.exitCode, 4) << run;
        EXPECT_EQ(ReadPolicyValues(), c.after);
        EXPECT_TRUE(run.Err().rfind(c.message, 0) == 0) << run;
        EXPECT_TRUE(Contains(run.Out(), "Service start type: missing (unchanged)\n")) << run;
    }
}

TEST_F(KestravacTest, RefusedPolicyWriteExits3AndLeavesEverythingAsItWas) {
    // None of the three commands would find its work already done: enable wants 0, 3, 1, disable
    // wants 1, 1, 1, and defaults wants no values. Each of them therefore has to attempt a write
    // and meet the denial.
    const PolicyValues before = Dwords(1, 1, 0);
    ASSERT_TRUE(Prepare(before, SERVICE_DISABLED));
    PolicyWriteDenial denial;
    ASSERT_TRUE(denial.Denied());

    for (const char* command : {"enable", "disable", "defaults"}) {
        SCOPED_TRACE(command);
        const KestravacRun run = RunKestravac({command});
        EXPECT_EQ(run.exitCode, 3) << run;
        // Nothing on stdout: a script reading it must not take a refused change for one that was
        // made.
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.Err(), "could not be changed (access denied). Run kestravac elevated (from an "
                                        "administrator prompt) or as SYSTEM. The policy was left as it was.\n"))
            << run;
        EXPECT_EQ(ReadPolicyValues(), before);
        // The service stays as it was too: a refused policy ends the command before the service is
        // changed.
        EXPECT_EQ(GetServiceStartType(), SERVICE_DISABLED);
    }
    // Reading needs no write access.
    const KestravacRun status = RunKestravac({"status"});
    EXPECT_EQ(status.exitCode, 0) << status;
    EXPECT_TRUE(Contains(status.Out(), "  NoAutoUpdate: 1\n")) << status;
}

TEST_F(KestravacTest, ChangeRefusedPartWayIsPutBackAndExits3) {
    // AUOptions as a string: it must come back with its own type.
    const PolicyValues before = {DwordValue(1), BytesValue(REG_SZ, {'3', 0, 0, 0}), DwordValue(0)};
    // The refused value is never the first one, so something has already changed when the refusal
    // comes. Refused writes are reported as "access denied" and refused removals as error 29,
    // which shows that the reason printed is the one the writer returned.
    const struct {
        std::vector<const char*> argv;
        const char* refused;
        const char* reason;
    } cases[] = {
        {{"kestravac", "enable"}, "AUOptions", "(access denied)"},
        {{"kestravac", "disable"}, "NoAutoRebootWithLoggedOnUsers", "(access denied)"},
        {{"kestravac", "defaults"}, "AUOptions", "(error 29"},  // ERROR_WRITE_FAULT
        {{"kestravac", "defaults"}, "NoAutoRebootWithLoggedOnUsers", "(error 29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argv[1]) + ", refusing " + c.refused);
        // The loop needs a fresh start for each case, so that values left by a failed put-back
        // could not pass for the next case's own result.
        ASSERT_TRUE(Prepare(before, SERVICE_DISABLED));
        ASSERT_TRUE(SetPolicyValue("OtherPolicy", DwordValue(7)));

        // The writer is an object in this process, so KestravacMain is called directly with it
        // instead of starting the program. The text it would print is collected in out and err.
        RefusingWriter writer(c.refused);
        cli::TextOut out, err;
        EXPECT_EQ(cli::KestravacMain(static_cast<int>(c.argv.size()), c.argv.data(), out, err, writer), 3);
        EXPECT_EQ(out.text, "");
        EXPECT_TRUE(Contains(err.text, c.reason)) << err.text;
        EXPECT_TRUE(Contains(err.text, "The policy was left as it was.\n")) << err.text;
        EXPECT_EQ(ReadPolicyValues(), before);
        // The neighbouring value shows that the put-back touches the three values only and does
        // not rewrite the key as a whole.
        EXPECT_EQ(ReadPolicyValue("OtherPolicy"), DwordValue(7));
        EXPECT_EQ(GetServiceStartType(), SERVICE_DISABLED) << "the service is not touched";
    }
}

TEST_F(KestravacTest, FailedPutBackExits6AndSaysThePolicyMayBePartlyChanged) {
    // From 0, 4, 0 disable first writes NoAutoUpdate as 1, is refused at AUOptions and cannot undo
    // the first step, which leaves 1, 4, 0. In the same way defaults has already removed
    // NoAutoUpdate, so that value is absent and the other two remain.
    const struct {
        std::vector<const char*> argv;
        PolicyValues after;  // partly changed
    } cases[] = {
        {{"kestravac", "disable"}, Dwords(1, 4, 0)},
        {{"kestravac", "defaults"}, {std::nullopt, DwordValue(4), DwordValue(0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv[1]);
        ASSERT_TRUE(Prepare(Dwords(0, 4, 0), SERVICE_AUTO_START));
        RefusingWriter writer("AUOptions", /*refuseUndo=*/true);
        cli::TextOut out, err;
        // Exit code 6 sets this apart from 3: with 3 the old policy is back in place, with 6 the
        // caller has to look.
        EXPECT_EQ(cli::KestravacMain(static_cast<int>(c.argv.size()), c.argv.data(), out, err, writer), 6);
        EXPECT_EQ(out.text, "");
        EXPECT_TRUE(Contains(err.text, "Putting back what had already changed failed as well: the policy may be "
                                       "partly changed; check it with 'kestravac status'.\n"))
            << err.text;
        EXPECT_EQ(ReadPolicyValues(), c.after);
        EXPECT_EQ(GetServiceStartType(), SERVICE_AUTO_START) << "the service is not touched";
    }
}

// Three starting points decide what becomes of the key: it holds another value, it holds nothing
// else, or it holds a subkey. The key goes only in the second case.
TEST_F(KestravacTest, DefaultsRemovesOnlyTheThreeValues) {
    // Another value in the key: the key stays with it.
    ASSERT_TRUE(Prepare(Dwords(1, 1, 1), SERVICE_DISABLED));
    // The bytes are UTF-16 little-endian: the letter x, then the terminating null character.
    ASSERT_TRUE(SetPolicyValue("OtherPolicy", BytesValue(REG_SZ, {'x', 0, 0, 0})));
    KestravacRun run = RunKestravac({"defaults"});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(ReadPolicyValues(), PolicyValues{});
    EXPECT_EQ(ReadPolicyValue("OtherPolicy"), BytesValue(REG_SZ, {'x', 0, 0, 0}));
    EXPECT_TRUE(Contains(run.Out(), "NoAutoUpdate: 1 -> absent\n")) << run;
    EXPECT_TRUE(Contains(run.Out(), "Policy key: kept (it holds other values or keys)\n")) << run;
    EXPECT_TRUE(Contains(run.Out(), "Windows' defaults restored.\n")) << run;

    // Only the three values: the key goes, its parent and the parent's
    // other policies stay.
    ASSERT_TRUE(Prepare(Dwords(0, 4, 0), SERVICE_AUTO_START));
    // Written to the parent key, beside the Automatic Updates key and not in it. It must not stop
    // that key from being removed, and it must survive the removal.
    ASSERT_TRUE(WriteRegistryTree(WindowsUpdatePath(), RegistryTree{{{L"WUServer", BytesValue(REG_SZ, {'w', 0, 0, 0})}}, {}}));
    run = RunKestravac({"defaults"});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_FALSE(PolicyKeyExists());
    EXPECT_EQ(ReadRegistryValue(WindowsUpdatePath(), L"WUServer"), BytesValue(REG_SZ, {'w', 0, 0, 0}));
    EXPECT_TRUE(Contains(run.Out(), "Policy key: removed (nothing else was left in it)\n")) << run;

    // A subkey keeps the key too.
    ASSERT_TRUE(Prepare(Dwords(0, 4, 0), SERVICE_AUTO_START));
    // An empty tree creates a subkey with no values. Being there is enough to keep the key, since
    // deleting the key would mean deleting the subkey with it.
    ASSERT_TRUE(WriteRegistryTree(PolicyPath() + L"\\Sub", RegistryTree{}));
    run = RunKestravac({"defaults"});
    EXPECT_EQ(run.exitCode, 0) << run;
    // Saving succeeds only if the subkey still exists, although there is nothing in it to read.
    EXPECT_TRUE(SaveRegistryTree(PolicyPath() + L"\\Sub").has_value());
    EXPECT_EQ(ReadPolicyValues(), PolicyValues{});
}

TEST_F(KestravacTest, DefaultsGivesTheServiceWindowsOwnStartTypeForTheVersion) {
    // The line for win7 stops at "automatic", without a newline, because the rest depends on
    // whether the service manager keeps a delayed start; the branch below checks the full line.
    const struct {
        const wchar_t* version;
        DWORD startType;
        const char* startLine;
    } cases[] = {
        {L"win7", SERVICE_AUTO_START, "Service start type: disabled (4) -> automatic"},
        {L"win10", SERVICE_DEMAND_START, "Service start type: disabled (4) -> manual (3)\n"},
    };
    for (const auto& c : cases) {
        // Character 3 tells the two names apart: it is '7' in "win7" and '1' in "win10". This also
        // puts the wide string into the trace as plain text.
        SCOPED_TRACE(::testing::Message() << "Windows version " << (c.version[3] == '7' ? "7" : "10"));
        ASSERT_TRUE(Prepare(Dwords(1, 1, 1), SERVICE_DISABLED));
        WineWindowsVersion version(c.version);
        ASSERT_TRUE(version.Set());

        const KestravacRun run = RunKestravac({"defaults"});
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(GetServiceStartType(), c.startType);
        EXPECT_EQ(ReadPolicyValues(), PolicyValues{});
        EXPECT_TRUE(Contains(run.Out(), c.startLine)) << run;
        if (c.startType == SERVICE_AUTO_START) {
            // The service manager, read here, decides what the program must
            // say: where it keeps a delayed start, that it is set; where it
            // keeps none (Wine 8), that it could not be set.
            const std::optional<bool> delayed = GetServiceDelayedAutoStart();
            // An empty optional means the service manager has no such setting, which is different
            // from a setting that is false. Only in the first case is the warning on stderr
            // expected.
            if (delayed) {
                EXPECT_TRUE(*delayed) << "Windows 7 starts the service automatically with a delay";
                EXPECT_TRUE(Contains(run.Out(), "Service start type: disabled (4) -> automatic, delayed start (2)\n"))
                    << run;
                EXPECT_EQ(run.err, "");
            } else {
                EXPECT_TRUE(Contains(run.Out(), "Service start type: disabled (4) -> automatic (2)\n")) << run;
                EXPECT_TRUE(Contains(run.Err(), "warning: the Windows Update service starts automatically, but its "
                                                "delayed start could not be set"))
                    << run;
            }
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

// Absent values and a manual start are already what defaults aims for on Windows 10, so each line
// says "unchanged". The check at the end shows that looking for the values does not create the
// key.
TEST_F(KestravacTest, DefaultsOnAFreshWindows10MachineChangesNothing) {
    ASSERT_TRUE(Prepare(std::nullopt, SERVICE_DEMAND_START));
    WineWindowsVersion version(L"win10");
    ASSERT_TRUE(version.Set());

    const KestravacRun run = RunKestravac({"defaults"});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.Out(),
              "NoAutoUpdate: absent (unchanged)\n"
              "AUOptions: absent (unchanged)\n"
              "NoAutoRebootWithLoggedOnUsers: absent (unchanged)\n"
              "Service start type: manual (3) (unchanged)\n" +
                  std::string(kUnchangedText) + "\n");
    EXPECT_FALSE(PolicyKeyExists());
}

TEST_F(KestravacTest, BadUsageTouchesNothingAndHelpGoesToStdout) {
    const PolicyValues before = Dwords(0, 3, 1);
    ASSERT_TRUE(Prepare(before, SERVICE_DEMAND_START));
    // The list covers an empty command line, a command in the wrong case, an unknown or missing
    // option value, unknown options and a stray word. "check" fails both without --expect and with
    // a word it does not accept.
    const std::initializer_list<const char*> bad[] = {
        {},
        {"Disable"},
        {"enable", "--behaviour", "always"},
        {"enable", "--behaviour"},
        {"disable", "--force"},
        {"defaults", "now"},
        {"check"},
        {"check", "--expect", "on"},
        {"status", "--xml"},
    };
    for (const auto& arguments : bad) {
        // The first case has no elements, so its first word must not be read.
        SCOPED_TRACE(arguments.size() == 0 ? "(nothing)" : arguments.begin()[0]);
        const KestravacRun run = RunKestravac(arguments);
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_TRUE(run.Err().rfind("kestravac: ", 0) == 0) << run;
        EXPECT_TRUE(Contains(run.Err(), "\n\nUsage: kestravac <command> [options]\n")) << run;
        // Checked after every command line, so that a half-understood one such as "disable
        // --force" is known to have changed nothing.
        EXPECT_EQ(ReadPolicyValues(), before);
        EXPECT_EQ(GetServiceStartType(), SERVICE_DEMAND_START);
    }
    for (const char* help : {"--help", "-h", "/?"}) {
        SCOPED_TRACE(help);
        // Help wins over the command before it: "disable --help" prints the usage and disables
        // nothing. The exit code is 0 and the text goes to stdout, because help was asked for and
        // is not an error.
        const KestravacRun run = RunKestravac({"disable", help});
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.Out().rfind("Usage: kestravac <command> [options]\n", 0) == 0) << run;
        EXPECT_EQ(ReadPolicyValues(), before);
        EXPECT_EQ(GetServiceStartType(), SERVICE_DEMAND_START);
    }
}

// A successful step must add nothing to err, so the same object can serve for the failure that
// follows. ERROR_LOG_FILE_FULL is 1502, the number expected in the warning.
TEST(KestravacEventLog, SaysWhenAChangeWasNotLoggedAndWhy) {
    cli::TextOut err;
    cli::ReportNotLogged(StepResult{true, 0}, err);
    EXPECT_EQ(err.text, "");
    cli::ReportNotLogged(StepResult{false, ERROR_LOG_FILE_FULL}, err);
    EXPECT_EQ(err.text.rfind("kestravac: warning: this change was not logged in the Windows Event Log (error 1502", 0),
              0u)
        << err.text;
}

// Every real change registers the event source; the guard of the tests that
// make real changes (the fixture's) leaves the source's key as it found it.
TEST(MachineChangeGuardTest, PutsBackTheEventSourceThatARealChangeRegisters) {
    // The test does not use the fixture, so that the only change guard at work is the one it
    // creates in the inner scope. The source's key is deleted first: "as it was found" then means
    // absent, and a key left behind by the guard cannot be mistaken for one that was there
    // earlier.
    const std::wstring sourceKey = Widen(kEventSourceKeyPath);
    const EventSourceGuard machine;  // the machine's own key, whatever happens here
    ASSERT_TRUE(DeleteRegistryTree(sourceKey));
    {
        const MachineChangeGuard guard;
        const KestravacRun run = RunKestravac({"disable"});
        ASSERT_EQ(run.exitCode, 0) << run;
        // Without this check the test could pass for the wrong reason: if no source had been
        // registered, there would be nothing for the guard to put back.
        ASSERT_TRUE(SaveRegistryTree(sourceKey)) << "the change registered no event source";
    }
    EXPECT_FALSE(SaveRegistryTree(sourceKey)) << "the event source that the change registered was left behind";
}

}  // namespace
}  // namespace kestrava::test
