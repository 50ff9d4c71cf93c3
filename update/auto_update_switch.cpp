/*
 * Reads the automatic-update status and applies changes to it, policy first and service second in
 * both directions. A status check asks the service only if the policy read leaves the question
 * open, and an apply touches it only after the policy was written. The rules sit in helpers such
 * as GetServiceSteps and DecideAutoUpdateStatus; the code here supplies their inputs and carries
 * out the steps.
 */
#include "update/auto_update_switch.h"

#include "common/trace.h"
#include "update/policy_store.h"
#include "update/status_rules.h"
#include "update/update_service.h"

namespace kestrava {

// The portable icon numbers must be the SDK's.
static_assert(kIconError == MB_ICONERROR && kIconWarning == MB_ICONWARNING &&
              kIconInformation == MB_ICONINFORMATION);

BOOL ReadAutoUpdateStatus() {
    return ReadAutoUpdateStatusReads().on ? TRUE : FALSE;
}

StatusReads ReadAutoUpdateStatusReads() {
    BOOL bPolicyOn = TRUE;
    // Stays empty when the read fails, so a failed read is kept apart from a policy that says on.
    StatusRead policyRead;
    if (GetRegistryValue(bPolicyOn)) {
        policyRead = bPolicyOn != FALSE;
    }

    StatusRead serviceRead;
    if (NeedsServiceCheck(policyRead)) {
        BOOL bServiceEnabled = TRUE;
        if (CheckService(bServiceEnabled)) {
            serviceRead = bServiceEnabled != FALSE;
        }
    }

    const bool on = DecideAutoUpdateStatus(policyRead, serviceRead);
    // An unread policy counts as on here, so a verdict of off that passes this test was caused by
    // the service read.
    if (!on && policyRead.value_or(true)) {
        KTRACE("%s - Autoupdate is enabled but Service is disabled ************************ ",
               "CMorvaneDlg::CheckAutoUpdateStatus");
    }
    return {policyRead, serviceRead, on};
}

ApplyOutcome ApplyAutoUpdate(bool enable, const AutoUpdatePolicy& policy) {
    SystemRegistryWriter writer;
    return ApplyAutoUpdate(enable, policy, writer);
}

bool SwitchUpdateService(bool enable) {
    // Only a start-type step sets this; the result of the stop request is dropped.
    bool serviceSwitched = false;
    for (const ServiceStep step : GetServiceSteps(enable)) {
        switch (step) {
        case ServiceStep::SendStopRequest:
            ControlService();  // a service that is not running refuses; that is no failure
            break;
        case ServiceStep::SetStartAutomatic:
            serviceSwitched = ManageService(TRUE) != FALSE;
            break;
        case ServiceStep::SetStartDisabled:
            serviceSwitched = ManageService(FALSE) != FALSE;
            break;
        }
    }
    return serviceSwitched;
}

ApplyOutcome ApplyAutoUpdate(bool enable, const AutoUpdatePolicy& policy, RegistryWriter& writer) {
    const bool policyWritten = WriteAutoUpdatePolicy(policy, writer) != FALSE;
    const bool serviceSwitched = policyWritten && SwitchUpdateService(enable);
    return DecideApplyOutcome(enable, policyWritten, serviceSwitched);
}

}  // namespace kestrava
