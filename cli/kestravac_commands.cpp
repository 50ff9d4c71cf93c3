#include "cli/kestravac_commands.h"

#include <windows.h>

#include <string>

#include "cli/exit_codes.h"
#include "cli/status_format.h"
#include "update/apply_sequence.h"
#include "update/auto_update_switch.h"
#include "update/machine_facts_reader.h"
#include "update/policy_store.h"
#include "update/status_notes.h"
#include "update/update_service.h"

namespace kestrava::cli {

namespace {

constexpr char kUnchanged[] = "Unchanged: the machine was already in this state.";

// The system's text for an error, reduced to plain ASCII on one line.
std::string ErrorText(DWORD dwError) {
    std::string text = "error " + std::to_string(dwError);
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        dwError, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&message), 0, nullptr);
    if (length != 0 && message != nullptr) {
        std::string described;
        for (DWORD i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(message[i]);
            described += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ';
        }
        while (!described.empty() && (described.back() == ' ' || described.back() == '.')) {
            described.pop_back();
        }
        if (!described.empty()) {
            text += ": " + described;
        }
    }
    if (message != nullptr) {
        LocalFree(message);
    }
    return text;
}

// Exit 3: what failed, whether it was put back, and what to do about it.
int ReportPolicyUnchanged(std::ostream& err, const char* action, const PolicyChange& change) {
    err << "kestravac: Failed to " << action << ": the policy " << PolicyKeyName() << " could not be changed";
    if (change.status == ERROR_ACCESS_DENIED) {
        err << " (access denied). Run kestravac elevated (from an administrator prompt) or as SYSTEM.";
    } else {
        err << " (" << ErrorText(static_cast<DWORD>(change.status)) << ").";
    }
    if (change.bLeftAsItWas) {
        err << " The policy was left as it was.\n";
    } else {
        err << " Putting back what had already changed failed as well: check the policy with 'kestravac status'.\n";
    }
    return kExitPolicyUnchanged;
}

std::string ServiceReason(const ServiceFacts& service) {
    switch (service.presence) {
    case ServicePresence::Missing:
        return std::string(" (the service ") + kUpdateServiceName + " does not exist)";
    case ServicePresence::Unreadable:
        return " (" + ErrorText(service.dwError) + ")";
    case ServicePresence::Present:
        break;
    }
    return "";
}

int RunStatus(const Command& command, std::ostream& out) {
    const StatusReport report = ReadStatusReport();
    const std::vector<StatusNote> notes = FindStatusNotes(report);
    out << (command.bJson ? FormatStatusJson(report, notes) : FormatStatusText(report, notes));
    return kExitSuccess;
}

int RunCheck(const Command& command, std::ostream& out) {
    const bool on = ReadAutoUpdateStatus() != FALSE;
    out << GetStatusView(on).strToolTip << "\n";
    return on == command.bExpectEnabled ? kExitSuccess : kExitCheckMismatch;
}

// enable and disable: the window's apply with the window's values.
int RunApply(bool enable, const AutoUpdatePolicy& policy, std::ostream& out, std::ostream& err,
             RegistryWriter& writer) {
    const StatusReport before = ReadStatusReport();
    const PolicyChange change = WritePolicyValues(policy, writer);
    if (!change) {
        return ReportPolicyUnchanged(err, enable ? "Enable Automatic Updates" : "Disable Automatic Updates", change);
    }
    const bool serviceSwitched = SwitchUpdateService(enable);
    const StatusReport after = ReadStatusReport();
    const ChangeText changed = FormatChange(before, after);
    out << changed.text;

    const ApplyOutcome outcome = DecideApplyOutcome(enable, true, serviceSwitched);
    if (!serviceSwitched) {
        err << "kestravac: " << outcome.strMessage << ServiceReason(after.service) << "\n";
        return kExitServiceNotSwitched;
    }
    out << (changed.bUnchanged ? kUnchanged : outcome.strMessage) << "\n";
    return kExitSuccess;
}

int RunDefaults(std::ostream& out, std::ostream& err, RegistryWriter& writer) {
    const StatusReport before = ReadStatusReport();
    const PolicyRemoval removal = RemovePolicyValues(writer);
    if (!removal.change) {
        return ReportPolicyUnchanged(err, "restore Windows' defaults", removal.change);
    }
    const ServiceStartConfig config = WindowsDefaultServiceStart();
    const ServiceStartChange serviceChange = SetServiceStartConfig(config);
    const StatusReport after = ReadStatusReport();
    const ChangeText changed = FormatChange(before, after);
    out << changed.text;
    if (removal.bKeyRemoved) {
        out << "Policy key: removed (nothing else was left in it)\n";
    } else if (after.policy.bKeyExists) {
        out << "Policy key: kept (it holds other values or keys)\n";
    }

    if (!serviceChange.bStartTypeSet) {
        err << "kestravac: The policy values were removed, but the Windows Update service could not be set to "
               "its default start type ("
            << StartTypeName(config.dwStartType) << ")"
            << (after.service.presence == ServicePresence::Present
                    ? " (" + ErrorText(serviceChange.dwError) + ")"
                    : ServiceReason(after.service))
            << ". Make sure you have Administrator permissions and try again.\n";
        return kExitServiceNotSwitched;
    }
    if (!serviceChange.bDelayedSet) {
        err << "kestravac: warning: the Windows Update service starts automatically, but its delayed start could "
               "not be set ("
            << ErrorText(serviceChange.dwError) << ").\n";
    }
    out << (changed.bUnchanged ? kUnchanged : "Windows' defaults restored.") << "\n";
    return kExitSuccess;
}

}  // namespace

int RunCommand(const Command& command, std::ostream& out, std::ostream& err, RegistryWriter& writer) {
    switch (command.kind) {
    case CommandKind::Help:
        out << kUsage;
        return kExitSuccess;
    case CommandKind::Status:
        return RunStatus(command, out);
    case CommandKind::Check:
        return RunCheck(command, out);
    case CommandKind::Enable:
        // The window's check box starts ticked: no restart unless allowed.
        return RunApply(true, MakeAutoUpdatePolicy(true, OptionIndexOf(command.behaviour), !command.bAllowRestart),
                        out, err, writer);
    case CommandKind::Disable:
        return RunApply(false, MakeAutoUpdatePolicy(false, OptionIndexOf(UpdateBehaviour::Download), true), out, err,
                        writer);
    case CommandKind::Defaults:
        return RunDefaults(out, err, writer);
    }
    return kExitBadUsage;
}

int KestravacMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  RegistryWriter& writer) {
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (!parsed.bOk) {
        err << "kestravac: " << parsed.error << "\n\n" << kUsage;
        return kExitBadUsage;
    }
    return RunCommand(parsed.command, out, err, writer);
}

}  // namespace kestrava::cli
