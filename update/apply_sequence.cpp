/*
 * Turns an apply request and the results of its steps into plain values: the service steps to run,
 * and the message, icon and follow-up to show. Nothing here touches the system; a caller runs the
 * steps between the two decisions and passes their results in.
 */
#include "update/apply_sequence.h"

namespace kestrava {

ServiceSteps GetServiceSteps(bool enable) {
    if (enable) {
        // The second slot only fills the fixed-size array; a count of 1 stops begin/end iteration
        // before it.
        return {{ServiceStep::SetStartAutomatic, ServiceStep::SetStartAutomatic}, 1};
    }
    return {{ServiceStep::SendStopRequest, ServiceStep::SetStartDisabled}, 2};
}

ApplyOutcome DecideApplyOutcome(bool enable, bool policyWritten, bool serviceSwitched) {
    // Tested first because serviceSwitched means nothing when the policy write failed.
    if (!policyWritten) {
        const char* text = enable
            ? "Failed to Enable Automatic Updates due to insufficient rights. "
              "Make sure you have Administrator permissions and try again."
            : "Failed to Disable Automatic Updates due to insufficient rights. "
              "Make sure you have Administrator permissions and try again.";
        return {true, text, kIconError, ApplyFollowUp::LeaveUnchanged};
    }
    if (!serviceSwitched) {
        // The policy and the service now disagree: say so, and show what the
        // system really reports rather than the action just attempted.
        const char* text = enable
            ? "Automatic Updates were enabled in the policy, but the Windows Update service "
              "could not be set to start automatically. Make sure you have Administrator "
              "permissions and try again."
            : "Automatic Updates were disabled in the policy, but the Windows Update service "
              "could not be disabled. Make sure you have Administrator permissions and try again.";
        // bStop is false although this is a failure, since the service steps were run.
        return {false, text, kIconWarning, ApplyFollowUp::RecheckStatus};
    }
    const char* text = enable
        ? "Successfully Enabled 'Windows Automatic Updates' on your system."
        : "Successfully Disabled 'Windows Automatic Updates' on your system.";
    return {false, text, kIconInformation, ApplyFollowUp::ShowAppliedStatus};
}

}  // namespace kestrava
