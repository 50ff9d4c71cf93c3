// Gives a key under HKEY_LOCAL_MACHINE (64-bit view) a DACL of the test's
// choosing, as an administrator's policy or a broken machine may have it,
// and puts the key's own DACL back at scope end. Wine enforces key DACLs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kestrava::test {

class KeyDaclGuard {
public:
    // sddl: a DACL in SDDL form, e.g. L"D:P(A;;KR;;;WD)". The key must exist.
    KeyDaclGuard(std::wstring path, const wchar_t* sddl);
    ~KeyDaclGuard();
    KeyDaclGuard(const KeyDaclGuard&) = delete;
    KeyDaclGuard& operator=(const KeyDaclGuard&) = delete;

    bool Set() const { return m_bSet; }

private:
    std::wstring m_path;
    std::vector<BYTE> m_savedSecurity;
    bool m_bSet = false;
};

}  // namespace kestrava::test
