// A registry key with all its values and subkeys, held in memory so that a
// test can put it back exactly (wide calls: string data is not converted).
// All paths are under HKEY_LOCAL_MACHINE, in the 64-bit view.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrava::test {

struct RegistryValue {
    DWORD dwType = REG_NONE;
    std::vector<BYTE> data;

    friend bool operator==(const RegistryValue& a, const RegistryValue& b) {
        return a.dwType == b.dwType && a.data == b.data;
    }
    friend bool operator!=(const RegistryValue& a, const RegistryValue& b) { return !(a == b); }
};

struct RegistryTree {
    std::vector<std::pair<std::wstring, RegistryValue>> values;
    std::vector<std::pair<std::wstring, RegistryTree>> subkeys;
};

inline constexpr REGSAM kRegistryView = KEY_WOW64_64KEY;

std::wstring Widen(const char* ascii);

// nullopt when the key does not exist. Subkeys that cannot be read are
// left out.
std::optional<RegistryTree> SaveRegistryTree(const std::wstring& path);

// Creates the key when missing and writes the tree into it; what the key
// holds beyond the tree stays. True when every part was written.
bool WriteRegistryTree(const std::wstring& path, const RegistryTree& tree);

// Deletes the key with everything below it. True when it is gone afterwards.
bool DeleteRegistryTree(const std::wstring& path);

// Reads one value; nullopt when the key or the value does not exist.
std::optional<RegistryValue> ReadRegistryValue(const std::wstring& path, const std::wstring& name);

}  // namespace kestrava::test
