/*
 * Tries the account lookup first and falls back to the SID's own text, building the result in the
 * caller's buffer through one append helper that shares a running position.
 */
#include "common/account_name.h"

#include <sddl.h>

#include "common/win32_handles.h"

namespace kestrava {
namespace {

// Appends text at *at, stopping one short of cch for the terminator.
void Put(wchar_t* name, std::size_t cch, std::size_t& at, const wchar_t* text) {
    for (; *text != L'\0' && at + 1 < cch; ++text) {
        name[at++] = *text;
    }
    name[at] = L'\0';
}

}  // namespace

bool GetAccountName(PSID sid, wchar_t* name, std::size_t cch) {
    if (name == nullptr || cch == 0) {
        return false;
    }
    name[0] = L'\0';
    if (sid == nullptr) {
        return false;
    }
    std::size_t at = 0;
    wchar_t user[256];
    wchar_t domain[256];
    DWORD cchUser = ARRAYSIZE(user);
    DWORD cchDomain = ARRAYSIZE(domain);
    SID_NAME_USE use;
    if (::LookupAccountSidW(nullptr, sid, user, &cchUser, domain, &cchDomain, &use)) {
        // An account without a domain gets no leading backslash. A lookup that fails, for example
        // because a name outgrows its 256 characters, falls through to the SID string.
        if (cchDomain != 0) {
            Put(name, cch, at, domain);
            Put(name, cch, at, L"\\");
        }
        Put(name, cch, at, user);
        return true;
    }
    LocalMemory<wchar_t*> text;
    if (::ConvertSidToStringSidW(sid, text.Receive())) {
        Put(name, cch, at, text.Get());
        return true;
    }
    return false;
}

}  // namespace kestrava
