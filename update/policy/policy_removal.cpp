// Back to Windows' defaults: the three policy values removed, all or
// nothing, and the policy key with them when it is left empty.
#include <vector>

#include "common/trace.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_key.h"
#include "update/policy/registry_value_set.h"

namespace kestrava {

namespace {

constexpr char kName[] = "RemovePolicyValues";

bool IsKeyEmpty(HKEY key) {
    DWORD dwSubkeys = 0;
    DWORD dwValues = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &dwSubkeys, nullptr, nullptr, &dwValues, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           dwSubkeys == 0 && dwValues == 0;
}

}  // namespace

PolicyRemoval RemovePolicyValues() {
    SystemRegistryWriter writer;
    return RemovePolicyValues(writer);
}

PolicyRemoval RemovePolicyValues(RegistryWriter& writer) {
    PolicyRemoval removal;
    std::vector<RegistryValueWrite> removals;
    for (const char* name : kPolicyValueNames) {
        removals.push_back({name, StoredValue{}});
    }
    removal.change = WriteRegistryValues(kPolicyKeyPath, removals, writer);
    if (!removal.change) {
        return removal;
    }

    // Only the policy key itself, and only when nothing else is in it.
    const REGSAM access = PolicyWriteAccess(Check64bitSystem() != FALSE);
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, access, key.Receive()) == ERROR_SUCCESS &&
        IsKeyEmpty(key.Get())) {
        key.Reset();
        const LSTATUS status = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, access & KEY_WOW64_64KEY, 0);
        removal.bKeyRemoved = status == ERROR_SUCCESS;
        if (!removal.bKeyRemoved) {
            KTRACE("%s - Failed to delete the empty registry key - Error: 0x%.8x", kName, static_cast<unsigned>(status));
        }
    }
    return removal;
}

}  // namespace kestrava
