/*
 * Copies registry keys into memory, writes them back, deletes them and reads single values. Saving
 * is recursive: SaveRegistryTree opens a key, SaveOpenKey collects its values through QueryValue
 * and calls SaveRegistryTree again with the longer path of each subkey. Writing walks the same
 * structure and creates a key before what lies below it. Opening, creating and deleting all pass
 * kRegistryView, so they address the same keys.
 */
#include "tests/support/registry_tree.h"

#include <algorithm>
#include <cstring>

#include "update/policy/registry_key.h"

namespace kestrava::test {

namespace {

RegistryKey OpenKey(const std::wstring& path, REGSAM access) {
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | kRegistryView, key.Receive()) !=
        ERROR_SUCCESS) {
        key.Reset();
    }
    return key;
}

std::optional<RegistryValue> QueryValue(HKEY key, const wchar_t* name) {
    // A value can grow between the size query and the read; ERROR_MORE_DATA then starts over with
    // a fresh size.
    for (;;) {
        RegistryValue value;
        DWORD dwSize = 0;
        if (RegQueryValueExW(key, name, nullptr, &value.dwType, nullptr, &dwSize) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // The spare byte keeps data() non-null for a value of size 0, since a null buffer would
        // only ask for the size again. A REG_DWORD gets 5 bytes here, is read as 4 and trimmed
        // back to 4 below.
        value.data.resize(dwSize + 1);
        const LSTATUS status =
            RegQueryValueExW(key, name, nullptr, &value.dwType, value.data.data(), &dwSize);
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        value.data.resize(dwSize);
        return value;
    }
}

RegistryTree SaveOpenKey(HKEY key, const std::wstring& path) {
    RegistryTree tree;
    DWORD dwSubkeys = 0, dwMaxSubkeyLen = 0, dwValues = 0, dwMaxValueNameLen = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &dwSubkeys, &dwMaxSubkeyLen, nullptr,
                         &dwValues, &dwMaxValueNameLen, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return tree;
    }
    // The reported maximum lengths leave out the terminator: a longest name of 8 characters gets a
    // buffer of 10.
    std::vector<wchar_t> name(std::max(dwMaxSubkeyLen, dwMaxValueNameLen) + 2);
    for (DWORD i = 0; i < dwValues; ++i) {
        // Set again on each pass, because the call replaces the capacity with the length of the
        // name it read.
        DWORD dwNameLen = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, i, name.data(), &dwNameLen, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        const std::wstring valueName(name.data(), dwNameLen);
        if (std::optional<RegistryValue> value = QueryValue(key, valueName.c_str())) {
            tree.values.emplace_back(valueName, std::move(*value));
        }
    }
    for (DWORD i = 0; i < dwSubkeys; ++i) {
        DWORD dwNameLen = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &dwNameLen, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        const std::wstring subkeyName(name.data(), dwNameLen);
        if (std::optional<RegistryTree> subtree = SaveRegistryTree(path + L"\\" + subkeyName)) {
            tree.subkeys.emplace_back(subkeyName, std::move(*subtree));
        }
    }
    return tree;
}

}  // namespace

std::wstring Widen(const char* ascii) {
    return std::wstring(ascii, ascii + std::strlen(ascii));
}

std::optional<RegistryTree> SaveRegistryTree(const std::wstring& path) {
    const RegistryKey key = OpenKey(path, KEY_READ);
    if (!key) {
        return std::nullopt;
    }
    return SaveOpenKey(key.Get(), path);
}

bool WriteRegistryTree(const std::wstring& path, const RegistryTree& tree) {
    RegistryKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | kRegistryView, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // A failed part clears ok but does not end the loops, so the remaining values and subkeys are
    // still tried.
    bool ok = true;
    // Gives RegSetValueExW a valid pointer for empty data, where data() may be null.
    static const BYTE kNoData = 0;
    for (const auto& [name, value] : tree.values) {
        ok &= RegSetValueExW(key.Get(), name.c_str(), 0, value.dwType,
                             value.data.empty() ? &kNoData : value.data.data(),
                             static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
    }
    for (const auto& [name, subtree] : tree.subkeys) {
        ok &= WriteRegistryTree(path + L"\\" + name, subtree);
    }
    return ok;
}

bool DeleteRegistryTree(const std::wstring& path) {
    if (const RegistryKey key = OpenKey(path, KEY_ALL_ACCESS)) {
        // With a null subkey name this empties the key but leaves the key itself. RegDeleteKeyExW
        // removes that afterwards; it cannot delete a key that still has subkeys.
        RegDeleteTreeW(key.Get(), nullptr);
    }
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), kRegistryView, 0);
    return !OpenKey(path, KEY_READ);
}

std::optional<RegistryValue> ReadRegistryValue(const std::wstring& path, const std::wstring& name) {
    const RegistryKey key = OpenKey(path, KEY_QUERY_VALUE);
    if (!key) {
        return std::nullopt;
    }
    return QueryValue(key.Get(), name.c_str());
}

}  // namespace kestrava::test
