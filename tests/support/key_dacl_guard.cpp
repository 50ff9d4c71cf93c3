/*
 * Copies a key's present DACL into a byte buffer, then applies the one parsed from SDDL, and
 * applies the copy again on destruction. Saving comes first and each failure returns early, so the
 * key is not changed unless its old DACL is in hand.
 */
#include "tests/support/key_dacl_guard.h"

#include <sddl.h>

#include "tests/support/registry_tree.h"
#include "update/policy/registry_key.h"

namespace kestrava::test {

namespace {

// Asks for WRITE_DAC and not for access to values, so a test DACL that refuses reads or writes of
// values does not by that block the put-back.
bool SetDacl(const std::wstring& path, PSECURITY_DESCRIPTOR security) {
    RegistryKey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | kRegistryView, key.Receive()) ==
               ERROR_SUCCESS &&
           RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, security) == ERROR_SUCCESS;
}

}  // namespace

KeyDaclGuard::KeyDaclGuard(std::wstring path, const wchar_t* sddl) : m_path(std::move(path)) {
    {
        RegistryKey key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, READ_CONTROL | kRegistryView, key.Receive()) !=
            ERROR_SUCCESS) {
            return;
        }
        DWORD dwSize = 0;
        // A call with no buffer and size 0 is expected to fail this way; it leaves the needed byte
        // count in dwSize.
        if (RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, nullptr, &dwSize) != ERROR_INSUFFICIENT_BUFFER) {
            return;
        }
        m_savedSecurity.resize(dwSize);
        if (RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, m_savedSecurity.data(), &dwSize) !=
            ERROR_SUCCESS) {
            m_savedSecurity.clear();
            return;
        }
    }
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &security, nullptr)) {
        return;
    }
    m_bSet = SetDacl(m_path, security);
    // The conversion allocates the descriptor, and the caller must release it with LocalFree.
    LocalFree(security);
}

KeyDaclGuard::~KeyDaclGuard() {
    if (m_bSet && !m_savedSecurity.empty()) {
        SetDacl(m_path, m_savedSecurity.data());
    }
}

}  // namespace kestrava::test
