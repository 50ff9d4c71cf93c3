#include "update/policy/policy_store.h"

#include <array>
#include <string>
#include <vector>

#include "common/system_functions.h"
#include "common/trace.h"
#include "update/policy/registry_key.h"
#include "update/policy/stored_registry_value.h"

namespace kestrava {

// The portable masks must be the SDK's.
static_assert(kKeyRead == KEY_READ && kKeyAllAccess == KEY_ALL_ACCESS &&
              kKeyWow64_64Key == KEY_WOW64_64KEY);

namespace {

constexpr char kSetRegistryValue[] = "SetRegistryValue";

unsigned ErrorCode(LSTATUS status) {
    return static_cast<unsigned>(status);
}

// The policy key and those of its parents that do not exist yet, deepest
// first: what RegCreateKeyEx will create, and so what a failed write may
// delete again. Only ERROR_FILE_NOT_FOUND means missing: a key that exists
// but cannot be opened (its DACL, say) is not ours to delete, so any other
// error is returned and the write does not start.
LSTATUS FindMissingPolicyKeys(REGSAM view, std::vector<std::string>& missing) {
    missing.clear();
    std::string path = kPolicyKeyPath;
    for (;;) {
        RegistryKey probe;
        const LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, probe.Receive());
        if (status == ERROR_SUCCESS) {
            return ERROR_SUCCESS;
        }
        if (status != ERROR_FILE_NOT_FOUND) {
            return status;
        }
        missing.push_back(path);
        const std::size_t separator = path.rfind('\\');
        if (separator == std::string::npos) {
            return ERROR_SUCCESS;
        }
        path.resize(separator);
    }
}

// Puts back the values written before a failed write. Keys that the failed
// write created go again as well, deepest first. True when all is as it was.
bool UndoPolicyWrite(RegistryWriter& writer, RegistryKey& key, const std::vector<std::string>& createdKeys,
                     REGSAM view, const std::array<StoredValue, 3>& saved, std::size_t writtenCount) {
    bool bValuesRestored = true;
    for (std::size_t i = 0; i < writtenCount; ++i) {
        const LSTATUS status = writer.RestoreValue(key.Get(), kPolicyValueNames[i], saved[i]);
        if (status != ERROR_SUCCESS) {
            bValuesRestored = false;
            KTRACE("%s - Failed to restore the value of %s - Error: 0x%.8x", kSetRegistryValue,
                   kPolicyValueNames[i], ErrorCode(status));
        }
    }
    key.Reset();
    // A key this write created takes whatever is left in it when it goes:
    // once they are all gone, all is as it was whatever the values did.
    bool bKeysDeleted = true;
    for (const std::string& created : createdKeys) {
        const LSTATUS status = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, created.c_str(), view, 0);
        if (status != ERROR_SUCCESS) {
            bKeysDeleted = false;
            KTRACE("%s - Failed to delete the registry key it created - Error: 0x%.8x",
                   kSetRegistryValue, ErrorCode(status));
            break;
        }
    }
    const bool bRestored = createdKeys.empty() ? bValuesRestored : bKeysDeleted;
    if (bRestored) {
        KTRACE("%s - Restored the registry values written before the failure", kSetRegistryValue);
    }
    return bRestored;
}

}  // namespace

BOOL Check64bitSystem() {
    // Looked up once; absent before Windows XP SP2.
    const auto isWow64Process = Kernel32().IsWow64Process;
    if (isWow64Process == nullptr) {
        return FALSE;
    }
    BOOL b64bitsystem = FALSE;
    isWow64Process(GetCurrentProcess(), &b64bitsystem);
    KTRACE("%s - **** Value of b64bitsystem = %d", "Check64bitSystem", b64bitsystem);
    return b64bitsystem;
}

unsigned PolicyRegistryView() {
    return sizeof(void*) == 8 || Check64bitSystem() ? 64 : 32;
}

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
    const REGSAM access = PolicyWriteAccess(Check64bitSystem() != FALSE);
    const REGSAM view = access & KEY_WOW64_64KEY;
    std::vector<std::string> missingKeys;
    LSTATUS status = FindMissingPolicyKeys(view, missingKeys);
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to open the registry key or one of its parents - Error: 0x%.8x", kSetRegistryValue,
               ErrorCode(status));
        return {status, true};
    }
    char szClass[] = "";
    RegistryKey key;
    DWORD dwDisposition = 0;
    status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, szClass,
                                     REG_OPTION_NON_VOLATILE, access, nullptr, key.Receive(),
                                     &dwDisposition);
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to create/open the registry key - Error: 0x%.8x", kSetRegistryValue,
               ErrorCode(status));
        return {status, true};
    }
    const bool bCreatedKey = dwDisposition == REG_CREATED_NEW_KEY;

    // What a failed write has to put back. Without it no rollback would be
    // possible, so nothing is written when it cannot be read.
    std::array<StoredValue, 3> saved;
    if (!bCreatedKey) {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            status = ReadStoredValue(key.Get(), kPolicyValueNames[i], saved[i]);
            if (status != ERROR_SUCCESS) {
                KTRACE("%s - Failed to read the value of %s before writing it - Error: 0x%.8x",
                       kSetRegistryValue, kPolicyValueNames[i], ErrorCode(status));
                return {status, true};
            }
        }
    }

    const std::array<std::uint32_t, 3> values = PolicyValuesInWriteOrder(policy);
    for (std::size_t i = 0; i < values.size(); ++i) {
        status = writer.SetDword(key.Get(), kPolicyValueNames[i], values[i]);
        if (status != ERROR_SUCCESS) {
            KTRACE("%s - Failed to set the value of %s - Error: 0x%.8x", kSetRegistryValue,
                   kPolicyValueNames[i], ErrorCode(status));
            const bool bRestored =
                UndoPolicyWrite(writer, key, bCreatedKey ? missingKeys : std::vector<std::string>{}, view, saved, i);
            return {status, bRestored};
        }
    }
    KTRACE("%s - Successfully set all the registry values", kSetRegistryValue);
    return {ERROR_SUCCESS, true};
}

}  // namespace kestrava
