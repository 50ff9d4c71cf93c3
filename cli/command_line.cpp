/*
 * Turns the program's arguments into a Command or a one-line error, and holds the help text.
 * ParseCommandLine makes one pass for null entries and one for help, then takes an optional
 * leading --wait and the command name, and last reads the options from left to right. An option is
 * matched together with the command kind, so one that belongs to another command ends as unknown.
 * Checks that depend on several options come after the loop, which leaves their order free. The
 * first error ends the parse; nothing here acts on the machine.
 */
#include "cli/command_line.h"

#include <cstring>
#include <optional>

#include "common/text_append.h"

namespace kestrava::cli {

// The help's "at most 3650" is the history's limit.
static_assert(kMaxHistoryDays == 3650);
// The limits in this text are typed by hand, and the assertion above ties only the 3650 to its
// constant; a change to kMaxWaitSeconds or kDefaultWaitSeconds has to be made here too. The pause
// rule in numbers: for --days 10 the start date is today minus 25 days, and 35 days counted from
// there end 10 days from now.
const char kUsage[] =
    "Usage: kestravac <command> [options]\n"
    "\n"
    "Commands:\n"
    "  status [--json]\n"
    "      Show whether Windows Automatic Updates are on (ENABLED or DISABLED)\n"
    "      and the policy values and service settings it rests on.\n"
    "  enable [--behaviour notify|download|install] [--allow-restart]\n"
    "      Turn Automatic Updates on. Behaviour (AUOptions 2, 3, 4): notify\n"
    "      before downloading, download and notify before installing (the\n"
    "      default), or download and install. Without --allow-restart the\n"
    "      machine does not restart while users are logged on.\n"
    "  disable\n"
    "      Turn Automatic Updates off: the policy, then the service is asked\n"
    "      to stop and disabled.\n"
    "  defaults\n"
    "      Back to Windows' defaults: remove the three policy values and set\n"
    "      the service to Windows' own start type for this Windows version.\n"
    "  pause [--days N]\n"
    "      Pause feature and quality updates for N days (1 to 35, default 35).\n"
    "      Windows pauses 35 days from the start date it is given, so the start\n"
    "      date written is today minus (35 - N) days; the output names the day\n"
    "      the pause ends.\n"
    "  resume\n"
    "      End the pause: remove both pause start dates.\n"
    "  defer [--feature DAYS] [--quality DAYS]\n"
    "      Defer feature updates by 0 to 365 days and/or quality updates by 0 to\n"
    "      30 days (at least one of them).\n"
    "  defer --off\n"
    "      Remove both deferrals.\n"
    "  drivers exclude|include\n"
    "      Keep drivers out of quality updates, or let them in again.\n"
    "  pin --product \"Windows 10\"|\"Windows 11\" --release RELEASE\n"
    "      Stay on one release (RELEASE such as 24H2: two digits, H, then 1 or\n"
    "      2): no feature update beyond it arrives unasked.\n"
    "  unpin\n"
    "      Remove the release pin.\n"
    "  check --expect enabled|disabled\n"
    "      Exit 0 when the status is the expected one, 1 when it is not.\n"
    "  history [--days N] [--json]\n"
    "      What the machine's event logs record of changes to Automatic\n"
    "      Updates, newest first: each start-type change of the Windows Update\n"
    "      service (System log) and each Kestrava change (Application log), in\n"
    "      the last N days (default 30, at most 3650). Reads only.\n"
    "\n"
    "  Every command that changes the machine takes --wait SECONDS, before or\n"
    "  after the command: how long to wait while another change (the window,\n"
    "  another kestravac) is in progress; 0 does not wait. Default 30, at most\n"
    "  86400.\n"
    "  --help, -h, /?\n"
    "      Show this help.\n"
    "\n"
    "Exit codes:\n"
    "  0  success\n"
    "  1  check: the status is not the expected one\n"
    "  2  bad usage; nothing was touched\n"
    "  3  the policy could not be changed and was left as it was\n"
    "  4  the policy was changed, but the service could not be switched\n"
    "  5  another change was in progress for the whole wait; nothing was touched\n"
    "  6  a write failed and putting back what had changed failed too: the\n"
    "     policy may be partly changed; check it with 'kestravac status'\n"
    "  7  the change was made, but Group Policy or an MDM policy on this\n"
    "     machine sets other values and will put its own back\n";

namespace {

// Counts characters of the argument, not of the output: an unprintable one takes four, so an echo
// has at most 40 * 4 characters plus two quotes and three dots, 165 in all.
constexpr std::size_t kEchoLimit = 40;

// An argument as it may be shown back: printable ASCII only, shortened.
std::string Echo(const char* argument) {
    std::string shown = "'";
    const std::size_t length = std::strlen(argument);
    for (std::size_t i = 0; i < length && i < kEchoLimit; ++i) {
        // The byte has to be unsigned: where char is signed, 0xE9 would be negative and the shift
        // below would index before kHex. As it is, 0xE9 gives 14 and 9 and is shown as \xe9.
        const auto c = static_cast<unsigned char>(argument[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789abcdef";
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 0xF];
        }
    }
    if (length > kEchoLimit) {
        shown += "...";
    }
    return shown + "'";
}

bool Is(const char* argument, const char* text) {
    return std::strcmp(argument, text) == 0;
}

bool IsHelp(const char* argument) {
    return Is(argument, "--help") || Is(argument, "-h") || Is(argument, "/?");
}

// Help has no entry because it is found before a name is looked up; the bare word 'help' is an
// unknown command. A new command needs a line here to be reachable.
std::optional<CommandKind> CommandNamed(const char* name) {
    if (Is(name, "status")) return CommandKind::Status;
    if (Is(name, "enable")) return CommandKind::Enable;
    if (Is(name, "disable")) return CommandKind::Disable;
    if (Is(name, "defaults")) return CommandKind::Defaults;
    if (Is(name, "check")) return CommandKind::Check;
    if (Is(name, "history")) return CommandKind::History;
    if (Is(name, "pause")) return CommandKind::Pause;
    if (Is(name, "resume")) return CommandKind::Resume;
    if (Is(name, "defer")) return CommandKind::Defer;
    if (Is(name, "drivers")) return CommandKind::Drivers;
    if (Is(name, "pin")) return CommandKind::Pin;
    if (Is(name, "unpin")) return CommandKind::Unpin;
    return std::nullopt;
}

ParsedCommandLine Failure(std::string error) {
    ParsedCommandLine parsed;
    parsed.error = std::move(error);
    return parsed;
}

}  // namespace

// A new kind falls into the default and counts as no control until it is listed. IsChange builds
// on this answer, so unless it names the kind itself, --wait is refused for it.
bool IsControlsCommand(CommandKind kind) {
    switch (kind) {
    case CommandKind::Pause:
    case CommandKind::Resume:
    case CommandKind::Defer:
    case CommandKind::Drivers:
    case CommandKind::Pin:
    case CommandKind::Unpin:
        return true;
    default:
        return false;
    }
}

bool IsChange(CommandKind kind) {
    return kind == CommandKind::Enable || kind == CommandKind::Disable || kind == CommandKind::Defaults ||
           IsControlsCommand(kind);
}

// The index is the AUOptions value less 2: Notify is 0 for 2, Install is 2 for 4. The numbers are
// written out, not cast, so reordering the enum does not shift them.
int OptionIndexOf(UpdateBehaviour behaviour) {
    switch (behaviour) {
    case UpdateBehaviour::Notify: return 0;
    case UpdateBehaviour::Download: return 1;
    case UpdateBehaviour::Install: return 2;
    }
    // Reached only by a value outside the three enumerators; it gets the index of Download, which
    // is also the default in Command.
    return 1;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    // With argc at 1 the loops below do not run and argv is not read, so even a null argv with a
    // large argc ends as "no command given".
    if (argc < 1 || argv == nullptr) {
        argc = 1;  // nothing beyond the program name
    }
    // All entries are checked before one is compared, since strcmp on a null pointer is undefined.
    // A null entry therefore comes ahead of help: the call fails even if --help stands elsewhere.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            return Failure("missing argument");
        }
    }
    // Help wins wherever it stands, so that it never touches anything.
    for (int i = 1; i < argc; ++i) {
        // The scan does not know which arguments are values, so 'pin --product -h' is help too,
        // and mistakes in the other arguments go unreported.
        if (IsHelp(argv[i])) {
            ParsedCommandLine parsed;
            parsed.bOk = true;
            parsed.command.kind = CommandKind::Help;
            return parsed;
        }
    }
    // --wait may stand before the command too.
    int first = 1;
    // Kept as text until the command is known, because that decides whether --wait is allowed. For
    // '--wait 5 enable', first moves from 1 to 3, where 'enable' stands; '--wait 5' alone ends as
    // "no command given".
    std::optional<std::string> waitBeforeCommand;
    if (first < argc && Is(argv[first], "--wait")) {
        if (first + 1 >= argc) {
            return Failure("'--wait' needs a value: whole seconds, 0 not to wait");
        }
        waitBeforeCommand = argv[first + 1];
        first += 2;
    }
    if (argc <= first) {
        return Failure("no command given");
    }
    const char* const name = argv[first];
    const std::optional<CommandKind> kind = CommandNamed(name);
    if (!kind) {
        return Failure("unknown command " + Echo(name));
    }

    Command command;
    command.kind = *kind;
    // The flags tell a repeated option from a first one where the stored value cannot: an explicit
    // '--wait 30' looks the same as the default.
    bool bSeenDays = false;
    bool bSeenJson = false, bSeenBehaviour = false, bSeenRestart = false, bSeenExpect = false, bSeenWait = false;
    bool bSeenOff = false, bSeenDrivers = false;
    // Serves the --wait before the command and the one after it, so both share one flag: '--wait 5
    // enable --wait 6' is "given twice". Returns the error text, or nullopt once the value is
    // stored. command.kind must be set before the call.
    const auto setWait = [&command, &bSeenWait](const std::string& value) -> std::optional<std::string> {
        // Only a leading --wait can fail here, as the loop tests IsChange itself: '--wait 5
        // status' gets this message, 'status --wait 5' is an unknown option.
        if (!IsChange(command.kind)) {
            return std::string("'--wait' is only for the commands that change the machine");
        }
        if (bSeenWait) {
            return std::string("'--wait' given twice");
        }
        bSeenWait = true;
        // Zero is accepted, unlike for --days. The 86400 in the message has to follow
        // kMaxWaitSeconds.
        const std::optional<std::uint32_t> seconds = WholeNumber(value.c_str(), kMaxWaitSeconds);
        if (!seconds) {
            return "unknown value " + Echo(value.c_str()) + " for '--wait': use whole seconds from 0 to 86400";
        }
        command.nWaitSeconds = *seconds;
        return std::nullopt;
    };
    if (waitBeforeCommand) {
        if (const std::optional<std::string> error = setWait(*waitBeforeCommand)) {
            return Failure(*error);
        }
    }
    for (int i = first + 1; i < argc; ++i) {
        const char* const option = argv[i];
        // The option's value is the next argument.
        const auto takeValue = [&]() -> std::optional<std::string> {
            // Moves the loop's own i, so the value is not read again as an option. It takes
            // whatever comes next, dash or not: 'enable --behaviour --allow-restart' fails with an
            // unknown value, not a missing one.
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        const auto twice = [](bool& seen) {
            const bool wasSeen = seen;
            seen = true;
            return wasSeen;
        };

        // The command kind is part of each test in this chain: '--json' after 'enable' matches
        // none and reaches the unknown-option error at the end.
        if ((command.kind == CommandKind::Status || command.kind == CommandKind::History) && Is(option, "--json")) {
            if (twice(bSeenJson)) return Failure("'--json' given twice");
            command.bJson = true;
        } else if (command.kind == CommandKind::Enable && Is(option, "--behaviour")) {
            if (twice(bSeenBehaviour)) return Failure("'--behaviour' given twice");
            const std::optional<std::string> value = takeValue();
            if (!value) return Failure("'--behaviour' needs a value: notify, download or install");
            if (*value == "notify") {
                command.behaviour = UpdateBehaviour::Notify;
            } else if (*value == "download") {
                command.behaviour = UpdateBehaviour::Download;
            } else if (*value == "install") {
                command.behaviour = UpdateBehaviour::Install;
            } else {
                return Failure("unknown value " + Echo(value->c_str()) +
                               " for '--behaviour': use notify, download or install");
            }
        } else if (command.kind == CommandKind::History && Is(option, "--days")) {
            if (twice(bSeenDays)) return Failure("'--days' given twice");
            const std::optional<std::string> value = takeValue();
            const std::string range = "whole days from 1 to " + DecimalText(kMaxHistoryDays);
            if (!value) return Failure("'--days' needs a value: " + range);
            const std::optional<std::uint32_t> days = WholeNumber(value->c_str(), kMaxHistoryDays);
            // WholeNumber is given only an upper limit, so zero days are refused separately.
            if (!days || *days == 0) {
                return Failure("unknown value " + Echo(value->c_str()) + " for '--days': use " + range);
            }
            command.nDays = *days;
        } else if (command.kind == CommandKind::Enable && Is(option, "--allow-restart")) {
            if (twice(bSeenRestart)) return Failure("'--allow-restart' given twice");
            command.bAllowRestart = true;
        } else if (Is(option, "--wait") && IsChange(command.kind)) {
            const std::optional<std::string> value = takeValue();
            if (!value) return Failure("'--wait' needs a value: whole seconds, 0 not to wait");
            if (const std::optional<std::string> error = setWait(*value)) return Failure(*error);
        } else if (command.kind == CommandKind::Check && Is(option, "--expect")) {
            if (twice(bSeenExpect)) return Failure("'--expect' given twice");
            const std::optional<std::string> value = takeValue();
            if (!value) return Failure("'--expect' needs a value: enabled or disabled");
            if (*value == "enabled") {
                command.bExpectEnabled = true;
            } else if (*value == "disabled") {
                command.bExpectEnabled = false;
            } else {
                return Failure("unknown value " + Echo(value->c_str()) + " for '--expect': use enabled or disabled");
            }
        } else if (command.kind == CommandKind::Pause && Is(option, "--days")) {
            // Shares bSeenDays with history's --days without a clash: the command kind is fixed
            // before the loop, so only one of the two branches can match in a run.
            if (twice(bSeenDays)) return Failure("'--days' given twice");
            const std::optional<std::string> value = takeValue();
            if (!value) return Failure(std::string("'--days' needs a value: ") + kPauseDaysRangeText);
            const std::optional<std::uint32_t> days = WholeNumber(value->c_str(), kMaxPauseDays);
            if (!days || *days == 0) {
                return Failure("unknown value " + Echo(value->c_str()) + " for '--days': use " + kPauseDaysRangeText);
            }
            command.controls.nPauseDays = *days;
        } else if (command.kind == CommandKind::Defer && (Is(option, "--feature") || Is(option, "--quality"))) {
            const bool bFeature = Is(option, "--feature");
            // A reference to the field itself, so the optional doubles as the seen flag.
            // '--feature 0' leaves an optional holding 0, which counts as given; testing the
            // number instead of its presence would lose it.
            std::optional<std::uint32_t>& days = bFeature ? command.controls.featureDays : command.controls.qualityDays;
            const char* const range = bFeature ? kFeatureDaysRangeText : kQualityDaysRangeText;
            if (days) return Failure(std::string("'") + option + "' given twice");
            const std::optional<std::string> value = takeValue();
            if (!value) return Failure(std::string("'") + option + "' needs a value: " + range);
            days = WholeNumber(value->c_str(), bFeature ? kMaxFeatureDeferralDays : kMaxQualityDeferralDays);
            if (!days) {
                return Failure("unknown value " + Echo(value->c_str()) + " for '" + option + "': use " + range);
            }
        } else if (command.kind == CommandKind::Defer && Is(option, "--off")) {
            if (twice(bSeenOff)) return Failure("'--off' given twice");
        } else if (command.kind == CommandKind::Drivers && (Is(option, "exclude") || Is(option, "include"))) {
            // One flag covers both words, so 'exclude include' is refused just as 'exclude
            // exclude' is, and the later word cannot silently win.
            if (twice(bSeenDrivers)) return Failure("'drivers' takes one of exclude or include");
            command.controls.action = Is(option, "exclude") ? ControlAction::ExcludeDrivers : ControlAction::IncludeDrivers;
        } else if (command.kind == CommandKind::Pin && (Is(option, "--product") || Is(option, "--release"))) {
            const bool bProduct = Is(option, "--product");
            std::string& text = bProduct ? command.controls.product : command.controls.release;
            const char* const expected = bProduct ? kPinProductText : kReleaseNameText;
            if (!text.empty()) return Failure(std::string("'") + option + "' given twice");
            const std::optional<std::string> value = takeValue();
            if (!value) return Failure(std::string("'") + option + "' needs a value: " + expected);
            if (bProduct ? !IsPinProduct(*value) : !IsReleaseName(*value)) {
                return Failure("unknown value " + Echo(value->c_str()) + " for '" + option + "': use " + expected);
            }
            text = *value;
        } else if (option[0] == '-' || option[0] == '/') {
            return Failure("unknown option " + Echo(option) + " for '" + name + "'");
        } else {
            // Also reached by an empty argument, whose first character is the terminating zero,
            // and by a second command name: 'enable disable' fails here.
            return Failure("unexpected argument " + Echo(option) + " for '" + name + "'");
        }
    }
    // bExpectEnabled cannot show that the option is missing: its default, false, would read as
    // '--expect disabled'.
    if (command.kind == CommandKind::Check && !bSeenExpect) {
        return Failure("'check' needs '--expect enabled' or '--expect disabled'");
    }
    switch (command.kind) {
    case CommandKind::Pause:
        command.controls.action = ControlAction::Pause;
        break;
    case CommandKind::Resume:
        command.controls.action = ControlAction::Resume;
        break;
    case CommandKind::Defer:
        // Tested after the loop so that '--off --feature 10' and '--feature 10 --off' fail alike.
        if (bSeenOff && (command.controls.featureDays || command.controls.qualityDays)) {
            return Failure("'defer --off' takes neither '--feature' nor '--quality'");
        }
        if (!bSeenOff && !command.controls.featureDays && !command.controls.qualityDays) {
            return Failure("'defer' needs '--feature DAYS', '--quality DAYS' or '--off'");
        }
        command.controls.action = bSeenOff ? ControlAction::DeferOff : ControlAction::Defer;
        break;
    case CommandKind::Drivers:
        // The action was set in the loop; without this test a bare 'drivers' would go on with
        // whatever action ControlsRequest starts with.
        if (!bSeenDrivers) return Failure("'drivers' needs exclude or include");
        break;
    case CommandKind::Pin:
        if (command.controls.product.empty() || command.controls.release.empty()) {
            return Failure("'pin' needs '--product \"Windows 10\"|\"Windows 11\"' and '--release RELEASE'");
        }
        command.controls.action = ControlAction::Pin;
        break;
    case CommandKind::Unpin:
        command.controls.action = ControlAction::Unpin;
        break;
    default:
        break;
    }

    // Apart from help, the only way to a result with bOk set, reached once the checks have passed.
    ParsedCommandLine parsed;
    parsed.bOk = true;
    parsed.command = command;
    return parsed;
}

}  // namespace kestrava::cli
