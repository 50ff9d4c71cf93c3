/*
 * Compares the stored policy with the service's start type to decide whether the service is to be
 * put back. The policy is tested first, so an unreadable service is reported only while the policy
 * turns updates off.
 */
#include "update/guard/guard_rule.h"

namespace kestrava {

bool PolicyTurnsUpdatesOff(const PolicyFacts& policy) {
    const std::optional<std::uint32_t> noAutoUpdate = StoredDword(policy.values[0]);
    return noAutoUpdate.has_value() && *noAutoUpdate != 0;
}

GuardDecision DecideGuardAction(const StatusReport& machine) {
    if (!PolicyTurnsUpdatesOff(machine.policy)) {
        return GuardDecision::PolicyNotOff;
    }
    // An empty start type must be ruled out here, before it is dereferenced below.
    if (machine.service.presence != ServicePresence::Present || !machine.service.startType) {
        return GuardDecision::ServiceNotKnown;
    }
    return *machine.service.startType == kServiceDisabledStart ? GuardDecision::AlreadyDisabled
                                                                : GuardDecision::PutBack;
}

}  // namespace kestrava
