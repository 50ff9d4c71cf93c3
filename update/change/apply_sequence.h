// One change to the Automatic Updates switch as values: what was asked,
// which service steps follow the policy, what the machine showed before and
// after, and the outcome decided from those. The change itself is carried
// out by ApplyChange (update/change/apply_change.h); the window and kestravac only
// show its result. Portable: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "update/controls/control_writes.h"
#include "update/policy/auto_update_policy.h"
#include "update/status/machine_facts.h"
#include "update/sources/policy_sources.h"

namespace kestrava {

enum class ServiceStep : std::uint8_t {
    SendStopRequest,    // ControlService: its result is never a failure
    SetStartAutomatic,  // ManageService(TRUE)
    SetStartDisabled,   // ManageService(FALSE)
};

// The service steps of one apply, in the order they run.
struct ServiceSteps {
    std::array<ServiceStep, 2> steps;
    std::size_t count;

    const ServiceStep* begin() const { return steps.data(); }
    const ServiceStep* end() const { return steps.data() + count; }
};

// Enabling only sets the start type to automatic (the service is not
// started); disabling asks the service to stop, then disables it.
ServiceSteps GetServiceSteps(bool enable);

enum class ChangeKind : std::uint8_t {
    Enable,    // write the record (NoAutoUpdate 0), service to automatic start
    Disable,   // write the record (NoAutoUpdate 1), stop request, service disabled
    Defaults,  // remove the three values, service to Windows' own start type
    // Kestrava Guard: the policy left exactly as it is; when it still turns
    // updates off and the service is not disabled, stop request, service
    // disabled
    KeepServiceDisabled,
    // Pause, deferral, drivers or release pin: the request's values beside
    // the policy key written or removed; the service is not touched
    Controls,
};

enum class ChangeOutcome : std::uint8_t {
    Applied,                          // the machine now holds the change
    Unchanged,                        // it already held it; nothing differs
    Refused,                          // nothing written: the machine is as it was
    PolicyAppliedServiceNotSwitched,  // the policy holds the change, the service does not
    FailedNotPutBack,                 // a write failed and undoing it failed too
    Busy,                             // another change held the lock; nothing was touched
    // the machine holds the change; another policy source sets other values and will put its own back
    AppliedOtherSourceDiffers,
};

// What one change is asked to do.
struct ChangeRequest {
    ChangeKind kind = ChangeKind::Enable;
    AutoUpdatePolicy policy{};   // what enable and disable write; not used by defaults
    // What a Controls change writes, all together under one lock: one
    // command's request from kestravac, each changed control from the window.
    std::vector<ControlsRequest> controls;
    std::uint32_t dwWaitMs = 0;  // how long to wait for another change to finish
    // False: a busy refusal writes no event (Kestrava Guard, which retries
    // soon, logs one per stand-down).
    bool bLogBusy = true;
};

// The result of one step: done, or the Windows error code that stopped it.
struct StepResult {
    bool bDone = false;
    std::uint32_t dwError = 0;
};

// Everything one change did, as ApplyChange returns it.
struct ChangeResult {
    ChangeKind kind = ChangeKind::Enable;
    ChangeOutcome outcome = ChangeOutcome::Refused;
    // The holder before this one ended without releasing the lock: what it
    // left is in `before`.
    bool bPreviousInterrupted = false;
    // The change's event in the Application log: written, or the error
    // that kept it out (the outcome does not depend on it).
    StepResult eventLog;
    // Read under the lock, just before the first write and just after the
    // last one (not read when busy).
    StatusReport before;
    StatusReport after;
    StepResult policy;
    bool bPolicyLeftAsItWas = true;  // after a failed policy step: what it changed was put back
    bool bPolicyKeyRemoved = false;  // defaults: the emptied key went too
    StepResult service;              // not run when the policy step failed
    bool bDelayedStartSet = true;    // defaults with automatic start: the delayed flag too
    std::uint32_t dwStartTypeWanted = 0;
    // Controls: the values written or removed, in order (a pause's start
    // date counted from the day of the change).
    std::vector<ControlWrite> controlWrites;
    // KeepServiceDisabled: the read under the lock found nothing to put back
    // (the policy no longer turns updates off, or the service is disabled
    // already); nothing was touched and no event is written.
    bool bNothingToKeep = false;
    // The wait for the lock was given up when asked (the guard stops):
    // nothing was touched and no event is written.
    bool bGaveUp = false;
    // The other owners of these settings, read after the after-read (not
    // read when busy or refused before the before-read), and those of them
    // that set other values than the after-read shows.
    std::vector<PolicySource> policySources;
    std::vector<PolicyConflict> policyConflicts;
};

// Whether the policy values read back are exactly what the change writes:
// the record's three REG_DWORDs, or for defaults none of the three; for
// KeepServiceDisabled, which writes none, a policy that still turns updates
// off.
bool PolicyShowsChange(ChangeKind kind, const AutoUpdatePolicy& policy, const PolicyFacts& facts);

// Whether the after-read shows what the change wrote: the policy record by
// PolicyShowsChange, or for Controls each value written or removed.
bool WritesShown(const ChangeRequest& request, const ChangeResult& result);

// Whether the start type read back is the one the change sets.
bool ServiceShowsChange(std::uint32_t dwStartTypeWanted, const ServiceFacts& facts);

// Whether two reads show the same values (the controls' too), types and
// start type.
bool SameMachineState(const StatusReport& a, const StatusReport& b);

// The outcome from the steps' results and the after-read: success is only
// what the machine shows at the after-read.
ChangeOutcome DecideChangeOutcome(const StepResult& policy, bool bPolicyLeftAsItWas, const StepResult& service,
                                  bool bPolicyShown, bool bServiceShown, bool bMachineChanged);

// An applied (or unchanged) change that another policy source contradicts
// at the after-read; any other outcome stays as it is.
ChangeOutcome OutcomeWithOtherSources(ChangeOutcome outcome, bool bOtherSourceDiffers);

// The sentence that tells a person the outcome of an enable or disable
// (the window's message box, kestravac's last line).
const char* ChangeOutcomeText(bool enable, ChangeOutcome outcome);

// Said alongside the outcome when a previous change was interrupted.
inline constexpr char kPreviousChangeInterruptedText[] =
    "A previous change to Automatic Updates was interrupted before it finished; this change was made over what "
    "it left.";

}  // namespace kestrava
