/*
 * Reduces a service start type and two optional reads to a single flag, then maps flags to icons
 * and texts. It keeps no state, and the texts are string literals, so the returned pointers stay
 * valid.
 */
#include "update/status_rules.h"

#include "res/resource.h"

namespace kestrava {

namespace {
constexpr std::uint32_t kServiceDisabled = 4;  // SERVICE_DISABLED
}  // namespace

// Start types 2 (automatic) and 3 (on demand) give true; 4 gives false.
bool IsServiceStartTypeEnabled(std::uint32_t dwStartType) {
    return dwStartType != kServiceDisabled;
}

bool NeedsServiceCheck(StatusRead policyUpdatesOn) {
    return policyUpdatesOn.value_or(true);
}

bool DecideAutoUpdateStatus(StatusRead policyUpdatesOn, StatusRead serviceEnabled) {
    if (!NeedsServiceCheck(policyUpdatesOn)) {
        return false;
    }
    return serviceEnabled.value_or(true);
}

StatusView GetStatusView(bool on) {
    if (on) {
        return {IDI_STATUS_ENABLED, IDI_STATUS_ENABLED_HOVER, "Current AutoUpdate Status: ENABLED"};
    }
    return {IDI_STATUS_DISABLED, IDI_STATUS_DISABLED_HOVER, "Current AutoUpdate Status: DISABLED"};
}

// Takes the action, not the status: status on makes OffersEnable false, which selects the
// "Disable" texts.
ActionView GetActionView(bool enable) {
    if (enable) {
        return {"Enable AutoUpdate", "Enable Automatic Updates on your System", true};
    }
    return {"Disable AutoUpdate", "Disable Automatic Updates on your System", false};
}

bool OffersEnable(bool statusOn) {
    return !statusOn;
}

}  // namespace kestrava
