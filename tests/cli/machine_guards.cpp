/*
 * Puts the machine into a special state on construction and reports through Denied() or Set()
 * whether that worked, so a test should ask before relying on it. Undoing is tied to scope: a held
 * KeyDaclGuard for the policy key, a saved string for Wine's version.
 */
#include "tests/cli/machine_guards.h"

#include "tests/support/registry_tree.h"
#include "update/policy/auto_update_policy.h"

namespace kestrava::test {

namespace {

constexpr wchar_t kWineKey[] = L"Software\\Wine";
constexpr wchar_t kVersionValue[] = L"Version";

}  // namespace

PolicyWriteDenial::PolicyWriteDenial() {
    const std::wstring path = Widen(kPolicyKeyPath);
    // An empty tree is written only when there is no key to save, so existing values are not
    // touched.
    if (!SaveRegistryTree(path) && !WriteRegistryTree(path, RegistryTree{})) {
        return;  // neither there nor made
    }
    // Protected DACL: everyone may read, no one may write.
    m_dacl.emplace(path, L"D:P(A;;KR;;;WD)");
}

WineWindowsVersion::WineWindowsVersion(const wchar_t* version) {
    wchar_t saved[64];
    DWORD dwSize = sizeof saved;
    if (RegGetValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue, RRF_RT_REG_SZ, nullptr, saved, &dwSize) ==
        ERROR_SUCCESS) {
        m_saved = saved;
    }
    // The size is in bytes and includes the terminator: "win7" gives 5 * 2 = 10.
    m_bSet = RegSetKeyValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue, REG_SZ, version,
                             static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

WineWindowsVersion::~WineWindowsVersion() {
    // An empty m_saved means no earlier setting was read, so the value is deleted rather than set
    // to an empty string.
    if (m_saved) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue, REG_SZ, m_saved->c_str(),
                        static_cast<DWORD>((m_saved->size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineKey, kVersionValue);
    }
}

}  // namespace kestrava::test
