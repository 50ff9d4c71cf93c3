/*
 * Folds the policy read and the service read into one yes or no, and derives the verdict text and
 * the offered action from it.
 */
#include "update/status/status_rules.h"

namespace kestrava {

bool NeedsServiceCheck(StatusRead policyUpdatesOn) {
    return policyUpdatesOn.value_or(true);
}

bool DecideAutoUpdateStatus(StatusRead policyUpdatesOn, StatusRead serviceEnabled) {
    if (!NeedsServiceCheck(policyUpdatesOn)) {
        return false;
    }
    // Two failed reads end here as true.
    return serviceEnabled.value_or(true);
}

const char* StatusVerdictLine(bool on) {
    return on ? "Current AutoUpdate Status: ENABLED" : "Current AutoUpdate Status: DISABLED";
}

bool OffersEnable(bool statusOn) {
    return !statusOn;
}

}  // namespace kestrava
