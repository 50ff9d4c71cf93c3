/*
 * Moves values between an open key and StoredValue without interpreting the bytes. What
 * ReadStoredValue returned can later go to RestoreStoredValue to undo a change; absence travels
 * the same way, as bPresent false, and becomes a deletion.
 */
#include "update/policy/stored_registry_value.h"

#include <cstring>
#include <string>
#include <vector>

namespace kestrava {

namespace {

// Widens char by char with no code page, which is right for ASCII names.
std::wstring Widen(const char* ascii) {
    return std::wstring(ascii, ascii + std::strlen(ascii));
}

}  // namespace

LSTATUS ReadStoredValue(HKEY key, const char* valueName, StoredValue& value) {
    const std::wstring name = Widen(valueName);
    for (;;) {
        DWORD dwType = REG_NONE;
        DWORD dwSize = 0;
        LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &dwType, nullptr, &dwSize);
        if (status == ERROR_FILE_NOT_FOUND) {
            value = StoredValue{};
            return ERROR_SUCCESS;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        std::vector<std::uint8_t> data(dwSize + 1);  // never empty, so never a null buffer
        // dwSize still holds the size without the spare byte.
        status = RegQueryValueExW(key, name.c_str(), nullptr, &dwType, data.data(), &dwSize);
        if (status == ERROR_MORE_DATA) {
            continue;  // grew in between; ask again
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        // Cuts off the spare byte, and more if the value shrank between the calls: 5 bytes
        // allocated for a REG_DWORD become 4.
        data.resize(dwSize);
        value.bPresent = true;
        value.dwType = dwType;
        value.data = std::move(data);
        return ERROR_SUCCESS;
    }
}

LSTATUS RestoreStoredValue(HKEY key, const char* valueName, const StoredValue& value) {
    const std::wstring name = Widen(valueName);
    if (!value.bPresent) {
        return RegDeleteValueW(key, name.c_str());
    }
    // An empty vector may give a null pointer, so a zero-length value is written from this byte
    // with size 0.
    static const BYTE kNoData = 0;
    return RegSetValueExW(key, name.c_str(), 0, value.dwType, value.data.empty() ? &kNoData : value.data.data(),
                          static_cast<DWORD>(value.data.size()));
}

}  // namespace kestrava
