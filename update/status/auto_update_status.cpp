/*
 * Reads the policy value, asks the service only if NeedsServiceCheck wants it, and leaves the
 * verdict to DecideAutoUpdateStatus.
 */
#include "update/status/auto_update_status.h"

#include "common/trace.h"
#include "update/policy/policy_store.h"
#include "update/service/update_service.h"

namespace kestrava {

BOOL ReadAutoUpdateStatus() {
    return ReadAutoUpdateStatusReads().on ? TRUE : FALSE;
}

StatusReads ReadAutoUpdateStatusReads(SC_HANDLE manager) {
    BOOL bPolicyOn = TRUE;
    StatusRead policyRead;
    // A failed read leaves the optional empty, so the rule can tell it from a stored on or off.
    if (GetRegistryValue(bPolicyOn)) {
        policyRead = bPolicyOn != FALSE;
    }

    StatusRead serviceRead;
    if (NeedsServiceCheck(policyRead)) {
        BOOL bServiceEnabled = TRUE;
        if (CheckService(bServiceEnabled, manager)) {
            serviceRead = bServiceEnabled != FALSE;
        }
    }

    const bool on = DecideAutoUpdateStatus(policyRead, serviceRead);
    // Skipped when the policy itself says off.
    if (!on && policyRead.value_or(true)) {
        KTRACE("%s - Autoupdate is enabled but Service is disabled ************************ ",
               "CheckAutoUpdateStatus");
    }
    return {policyRead, serviceRead, on};
}

}  // namespace kestrava
