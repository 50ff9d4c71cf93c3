#include "update/policy/registry_value_set.h"

#include <string>

#include "common/trace.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/registry_key.h"
#include "update/policy/registry_view.h"
#include "update/policy/stored_registry_value.h"

namespace kestrava {

namespace {

constexpr char kOperation[] = "WriteRegistryValues";

unsigned ErrorCode(LSTATUS status) {
    return static_cast<unsigned>(status);
}

// The key and those of its parents that do not exist yet, deepest first:
// what RegCreateKeyEx will create, and so what a failed write may delete
// again. Only ERROR_FILE_NOT_FOUND means missing: a key that exists but
// cannot be opened (its DACL, say) is not ours to delete, so any other
// error is returned and the write does not start.
LSTATUS FindMissingKeys(const char* keyPath, REGSAM view, std::vector<std::string>& missing) {
    missing.clear();
    std::string path = keyPath;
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

// Opens the key for the write: created (with its parents) when something
// is to be written, only opened when everything is a removal. A null key
// with ERROR_SUCCESS: nothing to remove.
LSTATUS OpenForWrite(const char* keyPath, REGSAM access, bool bCreate, RegistryKey& key,
                     std::vector<std::string>& created) {
    created.clear();
    if (!bCreate) {
        const LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, access, key.Receive());
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    std::vector<std::string> missing;
    LSTATUS status = FindMissingKeys(keyPath, access & KEY_WOW64_64KEY, missing);
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to open the registry key or one of its parents - Error: 0x%.8x", kOperation,
               ErrorCode(status));
        return status;
    }
    char szClass[] = "";
    DWORD dwDisposition = 0;
    status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, szClass, REG_OPTION_NON_VOLATILE, access, nullptr,
                             key.Receive(), &dwDisposition);
    if (status == ERROR_SUCCESS && dwDisposition == REG_CREATED_NEW_KEY) {
        created = std::move(missing);
    }
    return status;
}

LSTATUS WriteOne(RegistryWriter& writer, HKEY key, const RegistryValueWrite& write) {
    if (!write.wanted.bPresent) {
        const LSTATUS status = writer.DeleteValue(key, write.name);
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    if (const std::optional<std::uint32_t> number = StoredDword(write.wanted)) {
        return writer.SetDword(key, write.name, *number);
    }
    return writer.SetValue(key, write.name, write.wanted);
}

// Puts back the values changed before a failed write, then deletes the
// keys the write created, deepest first. True when all is as it was.
bool Undo(RegistryWriter& writer, RegistryKey& key, const std::vector<std::string>& created, REGSAM view,
          const std::vector<RegistryValueWrite>& writes, const std::vector<StoredValue>& saved,
          const std::vector<bool>& changed) {
    bool bValuesRestored = true;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!changed[i]) {
            continue;
        }
        const LSTATUS status = writer.RestoreValue(key.Get(), writes[i].name, saved[i]);
        if (status != ERROR_SUCCESS) {
            bValuesRestored = false;
            KTRACE("%s - Failed to restore the value of %s - Error: 0x%.8x", kOperation, writes[i].name,
                   ErrorCode(status));
        }
    }
    key.Reset();
    // A key this write created takes whatever is left in it when it goes:
    // once they are all gone, all is as it was whatever the values did.
    bool bKeysDeleted = true;
    for (const std::string& path : created) {
        const LSTATUS status = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
        if (status != ERROR_SUCCESS) {
            bKeysDeleted = false;
            KTRACE("%s - Failed to delete the registry key it created - Error: 0x%.8x", kOperation, ErrorCode(status));
            break;
        }
    }
    const bool bRestored = created.empty() ? bValuesRestored : bKeysDeleted;
    if (bRestored) {
        KTRACE("%s - Restored the registry values written before the failure", kOperation);
    }
    return bRestored;
}

}  // namespace

PolicyChange WriteRegistryValues(const char* keyPath, const std::vector<RegistryValueWrite>& writes,
                                 RegistryWriter& writer) {
    const REGSAM access = PolicyWriteAccess(Check64bitSystem() != FALSE);
    bool bAnyWrite = false;
    for (const RegistryValueWrite& write : writes) {
        bAnyWrite = bAnyWrite || write.wanted.bPresent;
    }
    RegistryKey key;
    std::vector<std::string> created;
    LSTATUS status = OpenForWrite(keyPath, access, bAnyWrite, key, created);
    if (status != ERROR_SUCCESS) {
        KTRACE("%s - Failed to create/open the registry key - Error: 0x%.8x", kOperation, ErrorCode(status));
        return {status, true};
    }
    if (!key) {
        return {ERROR_SUCCESS, true};  // no key, so nothing to remove
    }

    // What a failed write has to put back. Without it no rollback would be
    // possible, so nothing is written when it cannot be read.
    std::vector<StoredValue> saved(writes.size());
    if (created.empty()) {
        for (std::size_t i = 0; i < writes.size(); ++i) {
            status = ReadStoredValue(key.Get(), writes[i].name, saved[i]);
            if (status != ERROR_SUCCESS) {
                KTRACE("%s - Failed to read the value of %s before changing it - Error: 0x%.8x", kOperation,
                       writes[i].name, ErrorCode(status));
                return {status, true};
            }
        }
    }

    std::vector<bool> changed(writes.size(), false);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!writes[i].wanted.bPresent && !saved[i].bPresent) {
            continue;  // nothing to remove
        }
        status = WriteOne(writer, key.Get(), writes[i]);
        if (status != ERROR_SUCCESS) {
            KTRACE("%s - Failed to change the value of %s - Error: 0x%.8x", kOperation, writes[i].name,
                   ErrorCode(status));
            return {status, Undo(writer, key, created, access & KEY_WOW64_64KEY, writes, saved, changed)};
        }
        changed[i] = true;
    }
    KTRACE("%s - Successfully changed all the registry values", kOperation);
    return {ERROR_SUCCESS, true};
}

}  // namespace kestrava
