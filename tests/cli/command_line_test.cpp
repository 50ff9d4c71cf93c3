// kestravac's argument parser: what it accepts and what it turns away.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kestrava::cli {
namespace {

// Puts a program name in front, as the parser expects one at index 0, and passes the exact count.
// The array has no closing null pointer, so the parser must go by the count. A null among the
// arguments is handed on as it is.
ParsedCommandLine Parse(std::initializer_list<const char*> arguments) {
    std::vector<const char*> argv = {"kestravac.exe"};
    argv.insert(argv.end(), arguments);
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Joins the arguments with spaces to label a failing case. A null is written as <null>, because
// appending a null character pointer to a string is undefined. An empty last argument shows only
// as a trailing space.
std::string Describe(std::initializer_list<const char*> arguments) {
    std::string text;
    for (const char* argument : arguments) {
        text += std::string(text.empty() ? "" : " ") + (argument ? argument : "<null>");
    }
    return text;
}

// Sets the kind and leaves all else at its default. An expected command made this way therefore
// also demands that the parser leaves the options not given untouched.
Command Make(CommandKind kind) {
    Command command;
    command.kind = kind;
    return command;
}

TEST(CommandLineTest, AcceptsEachCommandWithItsOptions) {
    Command json = Make(CommandKind::Status);
    json.bJson = true;
    Command notify = Make(CommandKind::Enable);
    notify.behaviour = UpdateBehaviour::Notify;
    Command installRestart = Make(CommandKind::Enable);
    installRestart.behaviour = UpdateBehaviour::Install;
    installRestart.bAllowRestart = true;
    Command restartOnly = Make(CommandKind::Enable);
    restartOnly.bAllowRestart = true;
    Command expectEnabled = Make(CommandKind::Check);
    // Only "enabled" needs a field set: the row for "disabled" expects a plain Check command,
    // whose default is false.
    expectEnabled.bExpectEnabled = true;
    Command disableNoWait = Make(CommandKind::Disable);
    disableNoWait.nWaitSeconds = 0;
    // Copied after installRestart has both its options, so only the wait differs.
    Command installWait = installRestart;
    installWait.nWaitSeconds = 90;
    Command defaultsLongest = Make(CommandKind::Defaults);
    // The longest wait accepted; the refusals below try 86401. At the other end 0 is valid too,
    // and must not be taken for a wait that was not given.
    defaultsLongest.nWaitSeconds = 86400;

    // The rows with the same options in another order expect the same command, so order carries no
    // meaning. The row with "bogus" and "-h" shows that help also wins over an error standing
    // before it.
    const struct {
        std::initializer_list<const char*> arguments;
        Command expected;
    } cases[] = {
        {{"status"}, Make(CommandKind::Status)},
        {{"status", "--json"}, json},
        {{"enable"}, Make(CommandKind::Enable)},  // download, no restart
        {{"enable", "--behaviour", "notify"}, notify},
        {{"enable", "--allow-restart", "--behaviour", "install"}, installRestart},
        {{"enable", "--behaviour", "install", "--allow-restart"}, installRestart},
        {{"enable", "--allow-restart"}, restartOnly},
        {{"disable"}, Make(CommandKind::Disable)},
        {{"defaults"}, Make(CommandKind::Defaults)},
        {{"check", "--expect", "enabled"}, expectEnabled},
        {{"check", "--expect", "disabled"}, Make(CommandKind::Check)},
        {{"--help"}, Make(CommandKind::Help)},
        {{"-h"}, Make(CommandKind::Help)},
        {{"/?"}, Make(CommandKind::Help)},
        {{"enable", "--behaviour", "bogus", "-h"}, Make(CommandKind::Help)},  // help wins wherever it stands
        // --wait before the command or among its options.
        {{"--wait", "0", "disable"}, disableNoWait},
        {{"disable", "--wait", "0"}, disableNoWait},
        {{"enable", "--wait", "90", "--behaviour", "install", "--allow-restart"}, installWait},
        {{"--wait", "86400", "defaults"}, defaultsLongest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.arguments));
        const ParsedCommandLine parsed = Parse(c.arguments);
        // An ASSERT, as the command's fields mean nothing after a failed parse; it ends the whole
        // test, so later rows are not tried.
        ASSERT_TRUE(parsed.bOk) << parsed.error;
        // The fields are compared one by one, so a failure names the field. A new option in
        // Command needs its own line here, or a wrong value would pass unnoticed.
        EXPECT_EQ(parsed.command.kind, c.expected.kind);
        EXPECT_EQ(parsed.command.bJson, c.expected.bJson);
        EXPECT_EQ(parsed.command.behaviour, c.expected.behaviour);
        EXPECT_EQ(parsed.command.bAllowRestart, c.expected.bAllowRestart);
        EXPECT_EQ(parsed.command.bExpectEnabled, c.expected.bExpectEnabled);
        EXPECT_EQ(parsed.command.nWaitSeconds, c.expected.nWaitSeconds);
    }
    EXPECT_EQ(Make(CommandKind::Enable).nWaitSeconds, 30u) << "the default wait";
}

// Each reason needs only to be part of the error, so a row may give just the beginning of a longer
// message.
TEST(CommandLineTest, TurnsAwayBadUsageWithAReason) {
    // Names and options are matched by exact case, and neither "--behaviour=install" nor a slash
    // form of an option is taken. The twenty-digit wait is more than 64 bits can hold and must be
    // refused, not wrapped into range. "--wait 5" alone uses up the 5 as its value, which leaves
    // no command. In the last row 46 characters are cut to 40 and three dots.
    const struct {
        std::initializer_list<const char*> arguments;
        const char* reason;
    } cases[] = {
        {{}, "no command given"},
        {{"stat"}, "unknown command 'stat'"},
        {{"STATUS"}, "unknown command 'STATUS'"},
        {{"--json"}, "unknown command '--json'"},
        {{"status", "--JSON"}, "unknown option '--JSON' for 'status'"},
        {{"status", "--json", "--json"}, "'--json' given twice"},
        {{"status", "extra"}, "unexpected argument 'extra' for 'status'"},
        {{"disable", "--allow-restart"}, "unknown option '--allow-restart' for 'disable'"},
        {{"defaults", "--json"}, "unknown option '--json' for 'defaults'"},
        {{"enable", "--behaviour"}, "'--behaviour' needs a value: notify, download or install"},
        {{"enable", "--behaviour", "always"}, "unknown value 'always' for '--behaviour'"},
        {{"enable", "--behaviour=install"}, "unknown option '--behaviour=install' for 'enable'"},
        {{"enable", "--behaviour", "notify", "--behaviour", "install"}, "'--behaviour' given twice"},
        {{"enable", "--allow-restart", "--allow-restart"}, "'--allow-restart' given twice"},
        {{"enable", "/allow-restart"}, "unknown option '/allow-restart' for 'enable'"},
        {{"check"}, "'check' needs '--expect enabled' or '--expect disabled'"},
        {{"check", "--expect"}, "'--expect' needs a value: enabled or disabled"},
        {{"check", "--expect", "on"}, "unknown value 'on' for '--expect'"},
        {{"check", "--expect", "enabled", "--expect", "enabled"}, "'--expect' given twice"},
        {{"status", nullptr}, "missing argument"},
        {{"--wait"}, "'--wait' needs a value"},
        {{"--wait", "5"}, "no command given"},
        {{"disable", "--wait"}, "'--wait' needs a value"},
        {{"disable", "--wait", "-1"}, "unknown value '-1' for '--wait'"},
        {{"disable", "--wait", "1.5"}, "unknown value '1.5' for '--wait'"},
        {{"disable", "--wait", ""}, "unknown value '' for '--wait'"},
        {{"disable", "--wait", "86401"}, "unknown value '86401' for '--wait'"},
        {{"disable", "--wait", "99999999999999999999"}, "unknown value '99999999999999999999' for '--wait'"},
        {{"--wait", "1", "disable", "--wait", "2"}, "'--wait' given twice"},
        {{"--wait", "1", "status"}, "'--wait' is only for the commands that change the machine"},
        {{"check", "--wait", "1", "--expect", "enabled"}, "unknown option '--wait' for 'check'"},
        // Echoed back as plain ASCII, shortened.
        {{"\x01\xff"}, "unknown command '\\x01\\xff'"},
        {{"enable", "--behaviour", "0123456789012345678901234567890123456789012345"},
         "unknown value '0123456789012345678901234567890123456789...' for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.arguments));
        const ParsedCommandLine parsed = Parse(c.arguments);
        // Not an ASSERT, so the reason is still compared and the remaining rows still run.
        EXPECT_FALSE(parsed.bOk);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
        // Bad input is echoed in the error, so the check also guards against a line break getting
        // in with it.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

// The bounded controls' commands: what each asks for, and each bad usage
// turned away before anything is touched.
TEST(CommandLineTest, AcceptsTheControlsCommands) {
    // Does for the controls what Make does for commands: only the action is set, so the other
    // fields of the expected request are the defaults.
    const auto controls = [](ControlAction action) {
        ControlsRequest request;
        request.action = action;
        return request;
    };
    ControlsRequest pause10 = controls(ControlAction::Pause);
    pause10.nPauseDays = 10;
    ControlsRequest pause1 = controls(ControlAction::Pause);
    pause1.nPauseDays = 1;
    ControlsRequest feature = controls(ControlAction::Defer);
    feature.featureDays = 365;
    // Copies the 365 feature days and adds a quality deferral of 0, which is a valid number of
    // days and not a refusal.
    ControlsRequest both = feature;
    both.qualityDays = 0;
    ControlsRequest quality = controls(ControlAction::Defer);
    // 30 is the upper bound for quality and 365 above is the one for feature updates; 31 and 366
    // are turned away in the next test but one.
    quality.qualityDays = 30;
    ControlsRequest pin = controls(ControlAction::Pin);
    pin.product = "Windows 11";
    pin.release = "24H2";
    ControlsRequest pin10 = controls(ControlAction::Pin);
    pin10.product = "Windows 10";
    pin10.release = "22H2";
    // The wait has its own column because it belongs to the command and not to the controls
    // request. Rows without --wait expect the default of 30.
    const struct {
        std::initializer_list<const char*> arguments;
        CommandKind kind;
        ControlsRequest expected;
        std::uint32_t nWaitSeconds;
    } cases[] = {
        {{"pause"}, CommandKind::Pause, controls(ControlAction::Pause), 30},  // 35 days
        {{"pause", "--days", "10"}, CommandKind::Pause, pause10, 30},
        {{"pause", "--days", "1", "--wait", "0"}, CommandKind::Pause, pause1, 0},
        {{"--wait", "5", "resume"}, CommandKind::Resume, controls(ControlAction::Resume), 5},
        {{"defer", "--feature", "365"}, CommandKind::Defer, feature, 30},
        {{"defer", "--quality", "0", "--feature", "365"}, CommandKind::Defer, both, 30},
        {{"defer", "--quality", "30"}, CommandKind::Defer, quality, 30},
        {{"defer", "--off"}, CommandKind::Defer, controls(ControlAction::DeferOff), 30},
        {{"drivers", "exclude"}, CommandKind::Drivers, controls(ControlAction::ExcludeDrivers), 30},
        {{"drivers", "include", "--wait", "2"}, CommandKind::Drivers, controls(ControlAction::IncludeDrivers), 2},
        {{"pin", "--product", "Windows 11", "--release", "24H2"}, CommandKind::Pin, pin, 30},
        {{"pin", "--release", "22H2", "--product", "Windows 10"}, CommandKind::Pin, pin10, 30},
        {{"unpin"}, CommandKind::Unpin, controls(ControlAction::Unpin), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.arguments));
        const ParsedCommandLine parsed = Parse(c.arguments);
        ASSERT_TRUE(parsed.bOk) << parsed.error;
        EXPECT_EQ(parsed.command.kind, c.kind);
        // The kind alone does not tell these requests apart: "defer --off" and "defer --feature"
        // are both Defer, and both drivers commands are Drivers. The action carries the
        // difference.
        EXPECT_EQ(parsed.command.controls.action, c.expected.action);
        EXPECT_EQ(parsed.command.controls.nPauseDays, c.expected.nPauseDays);
        // Feature and quality days are both compared in every row, so giving one must not set the
        // other.
        EXPECT_EQ(parsed.command.controls.featureDays, c.expected.featureDays);
        EXPECT_EQ(parsed.command.controls.qualityDays, c.expected.qualityDays);
        EXPECT_EQ(parsed.command.controls.product, c.expected.product);
        EXPECT_EQ(parsed.command.controls.release, c.expected.release);
        EXPECT_EQ(parsed.command.nWaitSeconds, c.nWaitSeconds);
    }
}

TEST(CommandLineTest, TurnsAwayBadControlsUsage) {
    // The day limits are tried just outside: 0 and 36 for a pause, 366 and 31 for the deferrals.
    // Product and release are matched by exact case. A repeated --product is reported as given
    // twice although the release is missing as well, so repeats are found before the check for
    // what is absent. Likewise "drivers exclude include" gets a message of its own, apart from the
    // one for an unknown word.
    const struct {
        std::initializer_list<const char*> arguments;
        const char* reason;
    } cases[] = {
        {{"pause", "--days", "0"}, "unknown value '0' for '--days': use whole days from 1 to 35"},
        {{"pause", "--days", "36"}, "unknown value '36' for '--days': use whole days from 1 to 35"},
        {{"pause", "--days", "-1"}, "unknown value '-1' for '--days'"},
        {{"pause", "--days"}, "'--days' needs a value: whole days from 1 to 35"},
        {{"pause", "--days", "3", "--days", "4"}, "'--days' given twice"},
        {{"pause", "--json"}, "unknown option '--json' for 'pause'"},
        {{"resume", "--days", "3"}, "unknown option '--days' for 'resume'"},
        {{"defer"}, "'defer' needs '--feature DAYS', '--quality DAYS' or '--off'"},
        {{"defer", "--feature", "366"}, "unknown value '366' for '--feature': use whole days from 0 to 365"},
        {{"defer", "--feature", "2 years"}, "unknown value '2 years' for '--feature'"},
        {{"defer", "--quality", "31"}, "unknown value '31' for '--quality': use whole days from 0 to 30"},
        {{"defer", "--quality"}, "'--quality' needs a value: whole days from 0 to 30"},
        {{"defer", "--feature", "1", "--feature", "2"}, "'--feature' given twice"},
        {{"defer", "--off", "--feature", "10"}, "'defer --off' takes neither '--feature' nor '--quality'"},
        {{"defer", "--off", "--off"}, "'--off' given twice"},
        {{"drivers"}, "'drivers' needs exclude or include"},
        {{"drivers", "exclude", "include"}, "'drivers' takes one of exclude or include"},
        {{"drivers", "remove"}, "unexpected argument 'remove' for 'drivers'"},
        {{"pin"}, "'pin' needs '--product \"Windows 10\"|\"Windows 11\"' and '--release RELEASE'"},
        {{"pin", "--product", "Windows 11"}, "'pin' needs"},
        {{"pin", "--release", "24H2"}, "'pin' needs"},
        {{"pin", "--product", "Windows 12", "--release", "24H2"}, "unknown value 'Windows 12' for '--product'"},
        {{"pin", "--product", "windows 11", "--release", "24H2"}, "unknown value 'windows 11' for '--product'"},
        {{"pin", "--product", "Windows 11", "--release", "24h2"}, "unknown value '24h2' for '--release'"},
        {{"pin", "--product", "Windows 11", "--release", "2024"}, "unknown value '2024' for '--release'"},
        {{"pin", "--product", "Windows 11", "--release", "24H3"}, "unknown value '24H3' for '--release'"},
        {{"pin", "--product", "Windows 11", "--product", "Windows 10"}, "'--product' given twice"},
        {{"unpin", "--release", "24H2"}, "unknown option '--release' for 'unpin'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.arguments));
        const ParsedCommandLine parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.bOk);
        // The "'pin' needs" rows match only the start of the message, whose full wording is held
        // by the row for a bare "pin".
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(CommandLineTest, AnyArgvIsSafe) {
    // Count and pointer can contradict each other, so the parser has to check both before it reads
    // an element. A count of 5 with no array must fail just as a count of 0 or -1 does.
    EXPECT_FALSE(ParseCommandLine(0, nullptr).bOk);
    EXPECT_FALSE(ParseCommandLine(5, nullptr).bOk);
    EXPECT_FALSE(ParseCommandLine(-1, nullptr).bOk);
    // One element without a null after it: reading index 1 would run past the array, so the count
    // has to stop the parser.
    const char* const onlyProgram[] = {"kestravac"};
    EXPECT_EQ(ParseCommandLine(1, onlyProgram).error, "no command given");
}

TEST(CommandLineTest, BehavioursMapToTheWindowsComboIndexes) {
    // The index is the AUOptions number less 2, so 2, 3 and 4 become 0, 1 and 2. Reordering the
    // combo box entries would make the command line choose a different behaviour from the one
    // named.
    EXPECT_EQ(OptionIndexOf(UpdateBehaviour::Notify), 0);    // AUOptions 2
    EXPECT_EQ(OptionIndexOf(UpdateBehaviour::Download), 1);  // AUOptions 3, the window's preselection
    EXPECT_EQ(OptionIndexOf(UpdateBehaviour::Install), 2);   // AUOptions 4
}

TEST(CommandLineTest, UsageNamesEveryCommandOptionAndExitCode) {
    const std::string usage = kUsage;
    // The exit codes are searched for with two spaces on each side, so that a digit inside other
    // text, such as the 1 in "Windows 10", does not count as a listed code.
    for (const char* word : {"status [--json]", "enable [--behaviour notify|download|install] [--allow-restart]",
                             "disable", "defaults", "check --expect enabled|disabled", "--help, -h, /?", "--wait SECONDS",
                             "pause [--days N]", "resume", "defer [--feature DAYS] [--quality DAYS]", "defer --off",
                             "drivers exclude|include", "pin --product \"Windows 10\"|\"Windows 11\" --release RELEASE",
                             "unpin",
                             "  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  "}) {
        // Searches for the literal text, so a change of spacing or option order in the usage has
        // to be followed here.
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    for (const char c : usage) {
        // Where char is signed, a byte above 0x7F is negative and fails the lower bound; where it
        // is unsigned, it fails the upper one. Tabs and carriage returns fail too, as the line
        // feed is the only control character let through.
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "plain ASCII";
    }
}

}  // namespace
}  // namespace kestrava::cli
