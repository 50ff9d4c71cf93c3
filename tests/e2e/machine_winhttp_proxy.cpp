/*
 * Saves the raw registry value of both views, lets WinHTTP store the new proxy, then copies the
 * bytes found in the 64-bit view into the 32-bit one. The saving must come first, since the saved
 * bytes show whether anything changed and are what the destructor writes back. A missing value is
 * carried as nullopt and deleted again on restoring.
 */
#include "tests/e2e/machine_winhttp_proxy.h"

#include <winhttp.h>

#include "update/policy/registry_key.h"

namespace kestrava::e2e {

namespace {

constexpr wchar_t kConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t kSettingsValue[] = L"WinHttpSettings";

std::optional<std::vector<BYTE>> ReadSettings(REGSAM view) {
    RegistryKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConnectionsKey, 0, KEY_QUERY_VALUE | view, key.Receive()) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), kSettingsValue, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<BYTE> data(size);
    if (::RegQueryValueExW(key.Get(), kSettingsValue, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The second query sets size to the bytes it really wrote, which are fewer than first reported
    // if the value shrank in between.
    data.resize(size);
    return data;
}

// Writes (or, for nullopt, deletes) the value of one view.
bool WriteSettings(REGSAM view, const std::optional<std::vector<BYTE>>& data) {
    RegistryKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kConnectionsKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                          key.Receive(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    if (!data) {
        const LSTATUS status = ::RegDeleteValueW(key.Get(), kSettingsValue);
        // A value that is already missing is the state asked for, so it counts as success.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    return ::RegSetValueExW(key.Get(), kSettingsValue, 0, REG_BINARY, data->data(),
                            static_cast<DWORD>(data->size())) == ERROR_SUCCESS;
}

}  // namespace

MachineWinHttpProxy::MachineWinHttpProxy(const std::wstring& proxy)
    : m_saved64(ReadSettings(KEY_WOW64_64KEY)), m_saved32(ReadSettings(KEY_WOW64_32KEY)) {
    std::wstring name = proxy;
    std::wstring bypass;
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = name.data();
    info.lpszProxyBypass = bypass.data();
    if (!::WinHttpSetDefaultProxyConfiguration(&info)) {
        return;
    }
    // What the 64-bit netsh stored, stored again for the 32-bit programs.
    const std::optional<std::vector<BYTE>> stored = ReadSettings(KEY_WOW64_64KEY);
    // Short-circuits from left to right: if the stored value equals the saved one, m_set stays
    // false and the 32-bit view is not written.
    m_set = stored && stored != m_saved64 && WriteSettings(KEY_WOW64_32KEY, stored);
}

// Runs whatever m_set says, because the 64-bit view may have changed before a later step failed.
MachineWinHttpProxy::~MachineWinHttpProxy() {
    WriteSettings(KEY_WOW64_64KEY, m_saved64);
    WriteSettings(KEY_WOW64_32KEY, m_saved32);
}

}  // namespace kestrava::e2e
