/*
 * Holds the decisions around one change as plain functions: which service steps follow the policy,
 * whether a read of the machine shows what was written, and which outcome and sentence result.
 * Nothing here touches the registry or the service; the functions work on facts already read. The
 * checks on the after-read answer with booleans, the form in which DecideChangeOutcome takes them.
 * A differing policy source can then only qualify a success, and the final outcome picks the text.
 */
#include "update/change/apply_sequence.h"

#include "update/guard/guard_rule.h"

namespace kestrava {

ServiceSteps GetServiceSteps(bool enable) {
    if (enable) {
        // The array has two slots whatever the count, so the second entry is only filler: count 1
        // puts end() after the first, and a loop over the steps sets the start type once.
        return {{ServiceStep::SetStartAutomatic, ServiceStep::SetStartAutomatic}, 1};
    }
    return {{ServiceStep::SendStopRequest, ServiceStep::SetStartDisabled}, 2};
}

bool PolicyShowsChange(ChangeKind kind, const AutoUpdatePolicy& policy, const PolicyFacts& facts) {
    // The policy argument matters only to enable and disable; this kind and defaults decide from
    // facts alone. Controls has no case here and would be held against the three-value record, so
    // WritesShown has to turn it aside first.
    if (kind == ChangeKind::KeepServiceDisabled) {
        return PolicyTurnsUpdatesOff(facts);
    }
    if (kind == ChangeKind::Defaults) {
        for (const StoredValue& value : facts.values) {
            if (value.bPresent) {
                return false;
            }
        }
        return true;
    }
    const std::array<std::uint32_t, 3> wanted = PolicyValuesInWriteOrder(policy);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // Position i in the write order must mean the same value as position i in facts.values. A
        // value without a number gives an empty optional, which differs from every number, 0
        // included, so a missing NoAutoUpdate does not pass for a written 0.
        if (StoredDword(facts.values[i]) != wanted[i]) {
            return false;
        }
    }
    return true;
}

bool WritesShown(const ChangeRequest& request, const ChangeResult& result) {
    if (request.kind == ChangeKind::Controls) {
        // Compared with the writes recorded in the result, not with the request: a pause's start
        // date is fixed only on the day of the change.
        return ControlsShowWrites(result.controlWrites, result.after.controls);
    }
    return PolicyShowsChange(request.kind, request.policy, result.after.policy);
}

bool ServiceShowsChange(std::uint32_t dwStartTypeWanted, const ServiceFacts& facts) {
    // An empty startType equals no number, so a service whose start type is not known counts as
    // not switched.
    return facts.presence == ServicePresence::Present && facts.startType == dwStartTypeWanted;
}

bool SameMachineState(const StatusReport& a, const StatusReport& b) {
    for (std::size_t i = 0; i < a.policy.values.size(); ++i) {
        if (!SameStoredValue(a.policy.values[i], b.policy.values[i])) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.controls.values.size(); ++i) {
        if (!SameStoredValue(a.controls.values[i], b.controls.values[i])) {
            return false;
        }
    }
    // A change that moves only the delayed-start flag still counts as a change. Read errors are
    // not compared.
    return a.service.presence == b.service.presence && a.service.startType == b.service.startType &&
           a.service.delayedAutoStart == b.service.delayedAutoStart;
}

ChangeOutcome DecideChangeOutcome(const StepResult& policy, bool bPolicyLeftAsItWas, const StepResult& service,
                                  bool bPolicyShown, bool bServiceShown, bool bMachineChanged) {
    if (!policy.bDone) {
        return bPolicyLeftAsItWas ? ChangeOutcome::Refused : ChangeOutcome::FailedNotPutBack;
    }
    // Written, yet not there at the after-read: something outside the lock
    // changed it meanwhile, and what the machine holds is nobody's whole
    // result.
    if (!bPolicyShown) {
        return ChangeOutcome::FailedNotPutBack;
    }
    // Both are needed: a step reported as done still ends here when the start type reads back as 3
    // and 4 was wanted. A StepResult left as constructed has bDone false, so a change without a
    // service step needs a done one passed in to reach success.
    if (!service.bDone || !bServiceShown) {
        return ChangeOutcome::PolicyAppliedServiceNotSwitched;
    }
    return bMachineChanged ? ChangeOutcome::Applied : ChangeOutcome::Unchanged;
}

ChangeOutcome OutcomeWithOtherSources(ChangeOutcome outcome, bool bOtherSourceDiffers) {
    if (bOtherSourceDiffers && (outcome == ChangeOutcome::Applied || outcome == ChangeOutcome::Unchanged)) {
        return ChangeOutcome::AppliedOtherSourceDiffers;
    }
    return outcome;
}

const char* ChangeOutcomeText(bool enable, ChangeOutcome outcome) {
    switch (outcome) {
    case ChangeOutcome::Applied:
    case ChangeOutcome::Unchanged:
    case ChangeOutcome::AppliedOtherSourceDiffers:
        return enable ? "Successfully Enabled 'Windows Automatic Updates' on your system."
                      : "Successfully Disabled 'Windows Automatic Updates' on your system.";
    case ChangeOutcome::Refused:
        return enable ? "Failed to Enable Automatic Updates due to insufficient rights. "
                        "Make sure you have Administrator permissions and try again."
                      : "Failed to Disable Automatic Updates due to insufficient rights. "
                        "Make sure you have Administrator permissions and try again.";
    case ChangeOutcome::PolicyAppliedServiceNotSwitched:
        return enable ? "Automatic Updates were enabled in the policy, but the Windows Update service "
                        "could not be set to start automatically. Make sure you have Administrator "
                        "permissions and try again."
                      : "Automatic Updates were disabled in the policy, but the Windows Update service "
                        "could not be disabled. Make sure you have Administrator permissions and try again.";
    case ChangeOutcome::FailedNotPutBack:
        return enable ? "Failed to Enable Automatic Updates, and what had already been changed could not be put "
                        "back: the policy may be partly changed. Check the status before you try again."
                      : "Failed to Disable Automatic Updates, and what had already been changed could not be put "
                        "back: the policy may be partly changed. Check the status before you try again.";
    case ChangeOutcome::Busy:
        return "Another change to Automatic Updates is in progress. Nothing was changed; try again when it has "
               "finished.";
    }
    return "";
}

}  // namespace kestrava
