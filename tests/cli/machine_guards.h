// Machine states the kestravac tests need beyond the policy and service
// helpers: a policy key that refuses writes, and the Windows version that
// programs started afterwards see.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tests/support/key_dacl_guard.h"

namespace kestrava::test {

// Gives the policy key (created when missing) a DACL that lets everyone
// read it and nobody change it, as a user without administrator rights
// meets it; the key's own DACL comes back at scope end.
class PolicyWriteDenial {
public:
    PolicyWriteDenial();
    PolicyWriteDenial(const PolicyWriteDenial&) = delete;
    PolicyWriteDenial& operator=(const PolicyWriteDenial&) = delete;

    bool Denied() const { return m_dacl && m_dacl->Set(); }

private:
    std::optional<KeyDaclGuard> m_dacl;
};

// Wine reports the Windows version named by HKCU\Software\Wine "Version"
// ("win7", "win10", ...) to programs started after it is set. The earlier
// setting (or its absence) comes back at scope end.
class WineWindowsVersion {
public:
    explicit WineWindowsVersion(const wchar_t* version);
    ~WineWindowsVersion();
    WineWindowsVersion(const WineWindowsVersion&) = delete;
    WineWindowsVersion& operator=(const WineWindowsVersion&) = delete;

    bool Set() const { return m_bSet; }

private:
    std::optional<std::wstring> m_saved;
    bool m_bSet = false;
};

}  // namespace kestrava::test
