// Back to Windows' defaults: the three policy values removed, all or
// nothing, and the policy key with them when it is left empty.
#include <array>

#include "common/trace.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_key.h"
#include "update/policy/stored_registry_value.h"

namespace kestrava {

namespace {

constexpr char kName[] = "RemovePolicyValues";

unsigned ErrorCode(LSTATUS status) {
    return static_cast<unsigned>(status);
}

// Writes back the values removed before a failed removal.
bool UndoRemoval(RegistryWriter& writer, HKEY key, const std::array<StoredValue, 3>& saved,
                 std::size_t removedUpTo) {
    bool bRestored = true;
    for (std::size_t i = 0; i < removedUpTo; ++i) {
        if (!saved[i].bPresent) {
            continue;
        }
        const LSTATUS status = writer.RestoreValue(key, kPolicyValueNames[i], saved[i]);
        if (status != ERROR_SUCCESS) {
            bRestored = false;
            KTRACE("%s - Failed to restore the value of %s - Error: 0x%.8x", kName, kPolicyValueNames[i],
                   ErrorCode(status));
        }
    }
    return bRestored;
}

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
    const REGSAM access = PolicyWriteAccess(Check64bitSystem() != FALSE);
    const REGSAM view = access & KEY_WOW64_64KEY;
    PolicyRemoval removal;

    RegistryKey key;
    LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, access, key.Receive());
    if (status == ERROR_FILE_NOT_FOUND) {
        return removal;  // nothing to remove
    }
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to open the registry key - Error: 0x%.8x", kName, ErrorCode(status));
        removal.change = {status, true};
        return removal;
    }

    // What a failed removal has to put back; nothing is removed when it
    // cannot be read.
    std::array<StoredValue, 3> saved;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        status = ReadStoredValue(key.Get(), kPolicyValueNames[i], saved[i]);
        if (status != ERROR_SUCCESS) {
            KTRACE("%s - Failed to read the value of %s before removing it - Error: 0x%.8x", kName,
                   kPolicyValueNames[i], ErrorCode(status));
            removal.change = {status, true};
            return removal;
        }
    }

    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (!saved[i].bPresent) {
            continue;
        }
        status = writer.DeleteValue(key.Get(), kPolicyValueNames[i]);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            KTRACE("%s - Failed to remove the value of %s - Error: 0x%.8x", kName, kPolicyValueNames[i],
                   ErrorCode(status));
            removal.change = {status, UndoRemoval(writer, key.Get(), saved, i)};
            return removal;
        }
    }

    // Only the policy key itself, and only when nothing else is in it.
    if (IsKeyEmpty(key.Get())) {
        key.Reset();
        status = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, view, 0);
        removal.bKeyRemoved = status == ERROR_SUCCESS;
        if (!removal.bKeyRemoved) {
            KTRACE("%s - Failed to delete the empty registry key - Error: 0x%.8x", kName, ErrorCode(status));
        }
    }
    return removal;
}

}  // namespace kestrava
