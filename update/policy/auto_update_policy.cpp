#include "update/policy/auto_update_policy.h"

namespace kestrava {

AutoUpdatePolicy MakeAutoUpdatePolicy(bool enable, int optionIndex, bool doNotRestart) {
    AutoUpdatePolicy policy{};
    policy.dwAutoUpdate = enable ? 0u : 1u;
    // Combo index 0..2 maps to AUOptions 2..4; no selection (-1) gives 1.
    policy.dwOptions = enable ? static_cast<std::uint32_t>(optionIndex + 2) : 1u;
    // Taken in both directions: the greyed check box keeps its state.
    policy.dwDoNotRestart = doNotRestart ? 1u : 0u;
    return policy;
}

std::array<std::uint32_t, 3> PolicyValuesInWriteOrder(const AutoUpdatePolicy& policy) {
    return {policy.dwAutoUpdate, policy.dwOptions, policy.dwDoNotRestart};
}

std::uint32_t PolicyReadAccess(bool wow64) {
    return wow64 ? (kKeyRead | kKeyWow64_64Key) : kKeyRead;
}

std::uint32_t PolicyWriteAccess(bool wow64) {
    return wow64 ? (kKeyAllAccess | kKeyWow64_64Key) : kKeyAllAccess;
}

}  // namespace kestrava
