#include "tests/cli/machine_guards.h"

#include <sddl.h>

#include "tests/support/registry_tree.h"
#include "update/auto_update_policy.h"
#include "update/registry_key.h"

namespace kestrava::test {

namespace {

constexpr wchar_t kWineKey[] = L"Software\\Wine";
constexpr wchar_t kVersionValue[] = L"Version";

RegistryKey OpenPolicyKey(REGSAM access) {
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(kPolicyKeyPath).c_str(), 0, access | kRegistryView,
                      key.Receive()) != ERROR_SUCCESS) {
        key.Reset();
    }
    return key;
}

bool SetDacl(const SECURITY_DESCRIPTOR* security) {
    const RegistryKey key = OpenPolicyKey(WRITE_DAC);
    return key && RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION,
                                    const_cast<SECURITY_DESCRIPTOR*>(security)) == ERROR_SUCCESS;
}

}  // namespace

PolicyWriteDenial::PolicyWriteDenial() {
    if (!OpenPolicyKey(KEY_READ) && !WriteRegistryTree(Widen(kPolicyKeyPath), RegistryTree{})) {
        return;
    }
    {
        const RegistryKey key = OpenPolicyKey(READ_CONTROL);
        DWORD dwSize = 0;
        if (!key || RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, nullptr, &dwSize) !=
                        ERROR_INSUFFICIENT_BUFFER) {
            return;
        }
        m_savedSecurity.resize(dwSize);
        if (RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, m_savedSecurity.data(), &dwSize) !=
            ERROR_SUCCESS) {
            m_savedSecurity.clear();
            return;
        }
    }
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // Protected DACL: everyone may read, no one may write.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly,
                                                              nullptr)) {
        return;
    }
    m_bDenied = SetDacl(static_cast<SECURITY_DESCRIPTOR*>(readOnly));
    LocalFree(readOnly);
}

PolicyWriteDenial::~PolicyWriteDenial() {
    if (m_bDenied && !m_savedSecurity.empty()) {
        SetDacl(reinterpret_cast<SECURITY_DESCRIPTOR*>(m_savedSecurity.data()));
    }
}

WineWindowsVersion::WineWindowsVersion(const wchar_t* version) {
    wchar_t saved[64];
    DWORD dwSize = sizeof saved;
    if (RegGetValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue, RRF_RT_REG_SZ, nullptr, saved, &dwSize) ==
        ERROR_SUCCESS) {
        m_saved = saved;
    }
    m_bSet = RegSetKeyValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue, REG_SZ, version,
                             static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

WineWindowsVersion::~WineWindowsVersion() {
    if (m_saved) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue, REG_SZ, m_saved->c_str(),
                        static_cast<DWORD>((m_saved->size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue);
    }
}

}  // namespace kestrava::test
