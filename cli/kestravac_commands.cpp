/*
 * Carries out one parsed command on this machine and turns what happened into text and an exit
 * code. KestravacMain parses and hands the command to RunCommand, which picks a runner by kind.
 * The reading runners gather facts and format them into out; the changing commands meet in
 * RunChange, which builds a ChangeRequest, passes it to ApplyChange and lets ReportChange turn the
 * ChangeResult into before-and-after lines, warnings and an exit code. Both streams are plain
 * strings here, so nothing is printed until the caller writes them.
 */
#include "cli/kestravac_commands.h"

#include <windows.h>

#include <string>

#include "cli/exit_codes.h"
#include "cli/history_format.h"
#include "cli/status_format.h"
#include "common/system_error_text.h"
#include "common/text_append.h"
#include "update/controls/control_notes.h"
#include "update/change/apply_change.h"
#include "update/change/change_report.h"
#include "update/guard/guard_facts_reader.h"
#include "update/eventlog/change_history_reader.h"
#include "update/status/auto_update_status.h"
#include "update/status/machine_facts_reader.h"
#include "update/sources/policy_sources_reader.h"
#include "update/status/status_notes.h"
#include "update/service/service_handle.h"
#include "update/service/update_service.h"

namespace kestrava::cli {

namespace {

// Exit 3 or 6: what failed, whether it was put back, and what to do about it.
int ReportPolicyUnchanged(TextOut& err, const ChangeResult& result) {
    err << "kestravac: "
        << PolicyNotChangedText(result, SystemErrorText(result.policy.dwError),
                                "Run kestravac elevated (from an administrator prompt) or as SYSTEM.")
        << "\n";
    // Refused is the one outcome reported as an unchanged policy; any other outcome that gets here
    // is reported as a policy that was not put back.
    return result.outcome == ChangeOutcome::Refused ? kExitPolicyUnchanged : kExitPolicyNotPutBack;
}

// Gives a suffix that starts with a space, so callers append it straight to a sentence. A present
// service has no reason to give and yields an empty string.
std::string ServiceReason(const ServiceFacts& service) {
    switch (service.presence) {
    case ServicePresence::Missing:
        return std::string(" (the service ") + kUpdateServiceName + " does not exist)";
    case ServicePresence::Unreadable:
        return " (" + SystemErrorText(service.dwError) + ")";
    case ServicePresence::Present:
        break;
    }
    return "";
}

int RunStatus(const Command& command, TextOut& out) {
    // One connection to the service manager for every read that asks it:
    // each connection costs more than the questions asked over it.
    const ServiceManagerConnection manager(nullptr);
    StatusReport report = ReadStatusReport(manager.Get());
    // Stored in the report before FindStatusNotes runs, so the notes are worked out from a report
    // that already holds the service history.
    report.serviceHistory = ReadServiceHistory(kDefaultHistoryDays, {}, manager.Get());
    const std::vector<PolicySource> sources = ReadPolicySources();
    std::vector<StatusNote> notes = FindStatusNotes(report);
    // The list returned here lives until the loop ends, so its notes can be moved out of it. They
    // go after the report's own notes, and both outputs keep that order.
    for (StatusNote& note : FindPolicySourceNotes(sources, report.policy, report.controls)) {
        notes.push_back(std::move(note));
    }
    const GuardFacts guard = ReadGuardFacts();
    // Only the JSON lists the policy sources themselves; the text shows them through the notes
    // found above. The exit code is success even when updates are off or the service could not be
    // read: RunCheck is the command whose exit code depends on the status.
    out << (command.bJson ? FormatStatusJson(report, notes, sources, guard) : FormatStatusText(report, notes, guard));
    return kExitSuccess;
}

// Reading a log never changes the exit code: a log that could not be read
// is said in the output.
int RunHistory(const Command& command, TextOut& out) {
    const ChangeHistory history = ReadChangeHistory(command.nDays);
    out << (command.bJson ? FormatHistoryJson(history) : FormatHistoryText(history));
    return kExitSuccess;
}

int RunCheck(const Command& command, TextOut& out) {
    // Comparing with FALSE makes a bool of the result, so any nonzero value counts as on. Example:
    // updates are off while enabled is expected, so false is compared with true, the verdict line
    // is printed and kExitCheckMismatch returned.
    const bool on = ReadAutoUpdateStatus() != FALSE;
    out << StatusVerdictLine(on) << "\n";
    return on == command.bExpectEnabled ? kExitSuccess : kExitCheckMismatch;
}

// The service half of a change that did not reach the machine (exit 4).
int ReportServiceNotSwitched(TextOut& err, const ChangeResult& result) {
    if (result.kind != ChangeKind::Defaults) {
        err << "kestravac: " << ChangeOutcomeText(result.kind == ChangeKind::Enable, result.outcome)
            << ServiceReason(result.after.service) << "\n";
        return kExitServiceNotSwitched;
    }
    // With the service present, the reason is the error of the failed service step; when it is
    // missing or unreadable, ServiceReason explains that instead.
    const bool reached = result.after.service.presence == ServicePresence::Present;
    err << "kestravac: The policy values were removed, but the Windows Update service could not be set to its "
           "default start type ("
        << StartTypeName(result.dwStartTypeWanted) << ")"
        << (reached ? " (" + SystemErrorText(result.service.dwError) + ")" : ServiceReason(result.after.service))
        << ". Make sure you have Administrator permissions and try again.\n";
    return kExitServiceNotSwitched;
}

// What one change did: the values and start type before and after (the
// controls' values for a change of them), then the outcome; problems go to
// err. Returns the exit code.
int ReportChange(const ChangeResult& result, ControlAction action, std::uint32_t nWaitSeconds, TextOut& out,
                 TextOut& err) {
    if (result.outcome == ChangeOutcome::Busy) {
        err << "kestravac: " << BusyText(nWaitSeconds) << "\n";
        return kExitBusy;
    }
    // Said before the policy result is looked at, so the warning also appears when this change
    // fails in turn.
    if (result.bPreviousInterrupted) {
        err << "kestravac: warning: " << kPreviousChangeInterruptedText << "\n";
    }
    if (!result.policy.bDone) {
        return ReportPolicyUnchanged(err, result);
    }

    const ChangeText changed = result.kind == ChangeKind::Controls ? FormatControlsChange(result.before, result.after)
                                                                  : FormatChange(result.before, result.after);
    out << changed.text;
    if (result.kind == ChangeKind::Defaults) {
        if (result.bPolicyKeyRemoved) {
            out << "Policy key: removed (nothing else was left in it)\n";
        } else if (result.after.policy.bKeyExists) {
            out << "Policy key: kept (it holds other values or keys)\n";
        }
    }

    // Who will put other values back over this change, and who could not be
    // asked; what this edition and this Windows may do with it.
    for (const std::string& warning : ChangeWarnings(result)) {
        err << "kestravac: warning: " << warning << "\n";
    }

    const bool bOtherSource = result.outcome == ChangeOutcome::AppliedOtherSourceDiffers;
    // AppliedOtherSourceDiffers does not say whether this run altered a value, so the comparison
    // behind the printed lines settles it. Example: enable is run twice while another source
    // disagrees; if each line reads (unchanged) the second time, kUnchangedText is printed, yet
    // the exit code is still kExitOtherSourceDiffers.
    const bool bUnchanged = result.outcome == ChangeOutcome::Unchanged || (bOtherSource && changed.bUnchanged);
    // The two outcomes named here return before any result line is written, but the
    // before-and-after lines are already in out, so the user still sees what was done.
    switch (result.outcome) {
    case ChangeOutcome::FailedNotPutBack:
        err << "kestravac: " << ChangedByAnotherProgramText(result.kind) << "\n";
        return kExitPolicyNotPutBack;
    case ChangeOutcome::PolicyAppliedServiceNotSwitched:
        return ReportServiceNotSwitched(err, result);
    default:
        break;
    }
    if (result.kind == ChangeKind::Controls) {
        out << (bUnchanged ? kUnchangedText : ControlsResultText(action, result.after.controls)) << "\n";
        return bOtherSource ? kExitOtherSourceDiffers : kExitSuccess;
    }
    if (result.kind == ChangeKind::Defaults) {
        if (!result.bDelayedStartSet) {
            err << "kestravac: warning: the Windows Update service starts automatically, but its delayed start "
                   "could not be set ("
                << SystemErrorText(result.service.dwError) << ").\n";
        }
        out << (bUnchanged ? kUnchangedText : "Windows' defaults restored.") << "\n";
        // Only the Automatic Updates values and the service go back.
        if (const std::string left = ControlsLeftSetText(result.after.controls); !left.empty()) {
            out << left << "\n";
        }
    } else {
        out << (bUnchanged ? kUnchangedText : ChangeOutcomeText(result.kind == ChangeKind::Enable, result.outcome)) << "\n";
    }
    if (result.kind == ChangeKind::Disable) {
        out << ServiceDisabledCostText(ServiceCostReader::CommandLine) << "\n";
    }
    return bOtherSource ? kExitOtherSourceDiffers : kExitSuccess;
}

// enable, disable and defaults: the window's apply with the window's values;
// the controls' commands: their values beside the policy key.
int RunChange(const Command& command, TextOut& out, TextOut& err, RegistryWriter& writer) {
    ChangeRequest request;
    request.dwWaitMs = command.nWaitSeconds * 1000u;
    switch (command.kind) {
    case CommandKind::Enable:
        request.kind = ChangeKind::Enable;
        // The window's check box starts ticked: no restart unless allowed.
        request.policy = MakeAutoUpdatePolicy(true, OptionIndexOf(command.behaviour), !command.bAllowRestart);
        break;
    // Disable takes no options from the command: the behaviour and the restart flag are fixed
    // arguments here, so whatever was parsed for them has no effect.
    case CommandKind::Disable:
        request.kind = ChangeKind::Disable;
        request.policy = MakeAutoUpdatePolicy(false, OptionIndexOf(UpdateBehaviour::Download), true);
        break;
    case CommandKind::Defaults:
        request.kind = ChangeKind::Defaults;
        break;
    // RunCommand sends pause, resume, defer, drivers, pin and unpin here. A new kind added to that
    // list without a case of its own would also run as a controls change.
    default:
        request.kind = ChangeKind::Controls;
        request.controls = {command.controls};
        break;
    }
    const ChangeResult result = ApplyChange(request, writer);
    const int exitCode = ReportChange(result, command.controls.action, command.nWaitSeconds, out, err);
    ReportNotLogged(result.eventLog, err);
    return exitCode;
}

}  // namespace

void ReportNotLogged(const StepResult& eventLog, TextOut& err) {
    if (!eventLog.bDone) {
        err << "kestravac: warning: this change was not logged in the Windows Event Log ("
            << SystemErrorText(eventLog.dwError) << ").\n";
    }
}

int RunCommand(const Command& command, TextOut& out, TextOut& err, RegistryWriter& writer) {
    // No default label: a compiler can then warn when a CommandKind is added without a case. A
    // value that matches none falls through to kExitBadUsage.
    switch (command.kind) {
    case CommandKind::Help:
        out << kUsage;
        return kExitSuccess;
    case CommandKind::Status:
        return RunStatus(command, out);
    case CommandKind::Check:
        return RunCheck(command, out);
    case CommandKind::History:
        return RunHistory(command, out);
    case CommandKind::Enable:
    case CommandKind::Disable:
    case CommandKind::Defaults:
    case CommandKind::Pause:
    case CommandKind::Resume:
    case CommandKind::Defer:
    case CommandKind::Drivers:
    case CommandKind::Pin:
    case CommandKind::Unpin:
        return RunChange(command, out, err, writer);
    }
    return kExitBadUsage;
}

int KestravacMain(int argc, const char* const* argv, TextOut& out, TextOut& err,
                  RegistryWriter& writer) {
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (!parsed.bOk) {
        // Bad usage goes to err and no command runs; the same usage text asked for with help goes
        // to out and counts as success.
        err << "kestravac: " << parsed.error << "\n\n" << kUsage;
        return kExitBadUsage;
    }
    return RunCommand(parsed.command, out, err, writer);
}

}  // namespace kestrava::cli
