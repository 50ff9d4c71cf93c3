#include "update/policy/policy_store.h"

#include <array>
#include <vector>

#include "common/trace.h"
#include "update/policy/registry_key.h"
#include "update/policy/registry_value_set.h"

namespace kestrava {

// The portable masks must be the SDK's.
static_assert(kKeyRead == KEY_READ && kKeyAllAccess == KEY_ALL_ACCESS &&
              kKeyWow64_64Key == KEY_WOW64_64KEY);

namespace {

unsigned ErrorCode(LSTATUS status) {
    return static_cast<unsigned>(status);
}

}  // namespace

BOOL GetRegistryValue(BOOL& bAutoUpdateOn) {
    constexpr char kName[] = "GetRegistryValue";
    KTRACE("%s - Entered", kName);

    RegistryKey key;
    LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0,
                                   PolicyReadAccess(Check64bitSystem() != FALSE), key.Receive());
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to open the registry key - Error: 0x%.8x", kName, ErrorCode(status));
        return FALSE;
    }

    // Whatever the type, up to 4 bytes are taken as a little-endian number;
    // bytes not stored stay 0. A longer value fails with ERROR_MORE_DATA.
    DWORD dwType = REG_NONE;
    DWORD dwValue = 0;
    DWORD dwSize = sizeof dwValue;
    status = RegQueryValueExA(key.Get(), kNoAutoUpdateValue, nullptr, &dwType,
                              reinterpret_cast<BYTE*>(&dwValue), &dwSize);
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to get the value of NoAutoUpdate - Error: 0x%.8x", kName,
               ErrorCode(status));
        return FALSE;
    }
    KTRACE("%s - Successfully got the registry value of NoAutoUpdate - 0x%.8x", kName,
           static_cast<unsigned>(dwValue));
    key.Reset();

    bAutoUpdateOn = dwValue == 0 ? TRUE : FALSE;
    return TRUE;
}

BOOL WriteAutoUpdatePolicy(const AutoUpdatePolicy& policy) {
    SystemRegistryWriter writer;
    return WriteAutoUpdatePolicy(policy, writer);
}

BOOL WriteAutoUpdatePolicy(const AutoUpdatePolicy& policy, RegistryWriter& writer) {
    return WritePolicyValues(policy, writer) ? TRUE : FALSE;
}

PolicyChange WritePolicyValues(const AutoUpdatePolicy& policy, RegistryWriter& writer) {
    // The "Enabling/Disabling" and value traces belong to the caller that
    // gathers the choices; this half starts at the open.
    const std::array<std::uint32_t, 3> values = PolicyValuesInWriteOrder(policy);
    std::vector<RegistryValueWrite> writes;
    for (std::size_t i = 0; i < values.size(); ++i) {
        writes.push_back({kPolicyValueNames[i], DwordStoredValue(values[i])});
    }
    return WriteRegistryValues(kPolicyKeyPath, writes, writer);
}

}  // namespace kestrava
