#include "update/change/apply_change.h"

#include "common/trace.h"
#include "update/change/change_event_log.h"
#include "update/change/change_lock.h"
#include "update/controls/control_store.h"
#include "update/guard/guard_rule.h"
#include "update/status/machine_facts_reader.h"
#include "update/sources/policy_sources_reader.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_value_set.h"
#include "update/service/update_service.h"

namespace kestrava {

namespace {

// The service steps of enable or disable; the start-type step decides the
// result (a refused stop request is no failure).
StepResult SwitchUpdateService(bool enable) {
    StepResult result;
    for (const ServiceStep step : GetServiceSteps(enable)) {
        switch (step) {
        case ServiceStep::SendStopRequest:
            ControlService();
            break;
        case ServiceStep::SetStartAutomatic:
        case ServiceStep::SetStartDisabled: {
            const DWORD dwError =
                SetUpdateServiceStartType(step == ServiceStep::SetStartAutomatic ? SERVICE_AUTO_START : SERVICE_DISABLED);
            result = {dwError == ERROR_SUCCESS, static_cast<std::uint32_t>(dwError)};
            break;
        }
        }
    }
    return result;
}

// Reads the other policy sources into result.policySources, those that set
// other values than the after-read shows into result.policyConflicts, and
// where there is one, turns an applied change into
// ChangeOutcome::AppliedOtherSourceDiffers.
void NoteOtherPolicySources(ChangeResult& result) {
    result.policySources = ReadPolicySources();
    // Only what this change wrote: another source's other settings are the
    // status's to show, not a reason for this change's exit code.
    std::vector<const char*> written;
    for (const ControlWrite& write : result.controlWrites) {
        written.push_back(ControlValueName(write.value));
    }
    result.policyConflicts = ConflictsAbout(
        result.policySources, FindPolicyConflicts(result.policySources, result.after.policy, result.after.controls),
        result.kind == ChangeKind::Controls, written);
    result.outcome = OutcomeWithOtherSources(result.outcome, !result.policyConflicts.empty());
}

void RunPolicyStep(const ChangeRequest& request, RegistryWriter& writer, ChangeResult& result) {
    if (request.kind == ChangeKind::KeepServiceDisabled) {
        result.policy = {true, 0};  // the administrator's (or Group Policy's): never written here
        return;
    }
    PolicyChange change;
    if (request.kind == ChangeKind::Controls) {
        // Dated under the lock: a pause counts back from the day it is made.
        result.controlWrites = ControlWritesFor(request.controls, LocalToday());
        std::vector<RegistryValueWrite> writes;
        for (const ControlWrite& write : result.controlWrites) {
            writes.push_back({ControlValueName(write.value), write.wanted});
        }
        KTRACE("%s - Changing %u values beside the Automatic Updates key", "ApplyChange",
               static_cast<unsigned>(writes.size()));
        change = WriteRegistryValues(kControlsKeyPath, writes, writer);
    } else if (request.kind == ChangeKind::Defaults) {
        const PolicyRemoval removal = RemovePolicyValues(writer);
        change = removal.change;
        result.bPolicyKeyRemoved = removal.bKeyRemoved;
    } else {
        const bool enable = request.kind == ChangeKind::Enable;
        KTRACE("%s - %s Autoupdate on Windows", "ApplyChange", enable ? "Enabling" : "Disabling");
        KTRACE("%s - dwAutoUpdate = %d , dwOptions = %d, dwDoNotRestart = %d", "ApplyChange",
               static_cast<int>(request.policy.dwAutoUpdate), static_cast<int>(request.policy.dwOptions),
               static_cast<int>(request.policy.dwDoNotRestart));
        change = WritePolicyValues(request.policy, writer);
    }
    result.policy = {static_cast<bool>(change), static_cast<std::uint32_t>(change.status)};
    result.bPolicyLeftAsItWas = change.bLeftAsItWas;
}

void RunServiceStep(const ChangeRequest& request, const ServiceStartConfig& defaults, ChangeResult& result) {
    if (request.kind == ChangeKind::Controls) {
        result.service = {true, 0};  // the service is left as it is
        return;
    }
    if (request.kind != ChangeKind::Defaults) {
        result.service = SwitchUpdateService(request.kind == ChangeKind::Enable);
        return;
    }
    const ServiceStartChange change = SetServiceStartConfig(defaults);
    result.service = {change.bStartTypeSet, static_cast<std::uint32_t>(change.dwError)};
    result.bDelayedStartSet = change.bDelayedSet;
}

ChangeResult MakeChange(const ChangeRequest& request, RegistryWriter& writer, HANDLE giveUp) {
    ChangeResult result;
    result.kind = request.kind;
    ServiceStartConfig defaults{};
    if (request.kind == ChangeKind::Defaults) {
        defaults = WindowsDefaultServiceStart();
        result.dwStartTypeWanted = defaults.dwStartType;
    } else {
        result.dwStartTypeWanted = request.kind == ChangeKind::Enable ? SERVICE_AUTO_START : SERVICE_DISABLED;
    }

    ChangeLock lock(request.dwWaitMs, giveUp);
    switch (lock.State()) {
    case LockState::TimedOut:
        result.outcome = ChangeOutcome::Busy;
        return result;
    case LockState::GaveUp:
        result.outcome = ChangeOutcome::Busy;
        result.bGaveUp = true;
        return result;
    case LockState::Unavailable:
        // Without the lock no change is safe; nothing was touched.
        result.policy = {false, static_cast<std::uint32_t>(lock.Error())};
        result.outcome = ChangeOutcome::Refused;
        return result;
    case LockState::AcquiredAfterAbandon:
        result.bPreviousInterrupted = true;
        break;
    case LockState::Acquired:
        break;
    }

    result.before = ReadStatusReport();
    if (request.kind == ChangeKind::KeepServiceDisabled && DecideGuardAction(result.before) != GuardDecision::PutBack) {
        // Decided again under the lock: another change may have come first.
        lock.Release();
        result.bNothingToKeep = true;
        result.after = result.before;
        result.policy = {true, 0};
        result.outcome = ChangeOutcome::Unchanged;
        return result;
    }
    RunPolicyStep(request, writer, result);
    if (result.policy.bDone) {
        RunServiceStep(request, defaults, result);
    }
    result.after = ReadStatusReport();
    lock.Release();

    result.outcome = DecideChangeOutcome(result.policy, result.bPolicyLeftAsItWas, result.service,
                                         WritesShown(request, result),
                                         request.kind == ChangeKind::Controls ||
                                             ServiceShowsChange(result.dwStartTypeWanted, result.after.service),
                                         !SameMachineState(result.before, result.after));
    // Read-only and after the lock: the other owners of these settings. Not
    // for the guard, which reads nothing but the policy key and the service.
    if (request.kind != ChangeKind::KeepServiceDisabled) {
        NoteOtherPolicySources(result);
    }
    return result;
}

}  // namespace

ChangeResult ApplyChange(const ChangeRequest& request) {
    SystemRegistryWriter writer;
    return ApplyChange(request, writer);
}

namespace {

ChangeResult ApplyAndLog(const ChangeRequest& request, RegistryWriter& writer, HANDLE giveUp) {
    ChangeResult result = MakeChange(request, writer, giveUp);
    if (result.bNothingToKeep || result.bGaveUp || (result.outcome == ChangeOutcome::Busy && !request.bLogBusy)) {
        return result;  // nothing was done, or the caller wants no event for this busy try
    }
    // Once the lock is released: logging holds nobody up, and whatever it
    // meets leaves the outcome as it is.
    result.eventLog = LogChangeEvent(request, result);
    return result;
}

}  // namespace

ChangeResult ApplyChange(const ChangeRequest& request, RegistryWriter& writer) {
    return ApplyAndLog(request, writer, nullptr);
}

ChangeResult ApplyChange(const ChangeRequest& request, HANDLE giveUp) {
    SystemRegistryWriter writer;
    return ApplyAndLog(request, writer, giveUp);
}

}  // namespace kestrava
