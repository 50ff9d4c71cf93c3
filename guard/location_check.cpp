/*
 * Reads the owner and access entries of the running program's file, then of its folder, and hands
 * each set to FindUntrustedGrant with the SID the process runs as. The first grant reported, or
 * the first path whose security cannot be read, ends the check and becomes the LocationProblem.
 * SIDs are kept as text and become account names only for the message.
 */
#include "guard/location_check.h"

#include <aclapi.h>
#include <sddl.h>

#include "common/account_name.h"
#include "common/win32_handles.h"
#include "update/eventlog/event_record.h"
#include "update/guard/guard_location_rule.h"

namespace kestrava {

namespace {

std::string Shown(const std::wstring& text) {
    return AsciiShown(std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// "S-1-5-18"; empty for no SID.
std::string SidText(PSID sid) {
    LocalMemory<wchar_t*> text;
    if (sid == nullptr || !::ConvertSidToStringSidW(sid, text.Receive())) {
        return {};
    }
    return Shown(text.Get());
}

// A SID that yields no account name is shown as its text, so the message still says who holds the
// grant.
std::string AccountOf(const std::string& sidText) {
    const std::wstring wide(sidText.begin(), sidText.end());
    LocalMemory<PSID> sid;
    wchar_t name[256];
    if (!::ConvertStringSidToSidW(wide.c_str(), sid.Receive()) || !GetAccountName(sid.Get(), name, ARRAYSIZE(name))) {
        return sidText;
    }
    return Shown(name);
}

std::string RunningAsSid() {
    // The SID is written behind the TOKEN_USER in this same buffer, and room for the largest SID
    // lets one call do.
    alignas(TOKEN_USER) BYTE tokenUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD cb = 0;
    const TokenHandle token = OpenOwnProcessToken();
    if (!token || !::GetTokenInformation(token.Get(), TokenUser, tokenUser, sizeof tokenUser, &cb)) {
        return {};
    }
    return SidText(reinterpret_cast<TOKEN_USER*>(tokenUser)->User.Sid);
}

DWORD ReadObjectSecurity(const std::wstring& path, ObjectSecurity& security) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    // owner and dacl point into this descriptor, so it has to outlive the loop below.
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    const DWORD dwError =
        ::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                &owner, nullptr, &dacl, nullptr, descriptor.Receive());
    if (dwError != ERROR_SUCCESS) {
        return dwError;
    }
    security.ownerSid = SidText(owner);
    // A null DACL gives everyone full access, an empty one grants nothing. Both leave entries
    // empty, so only this flag tells them apart.
    security.bHasDacl = dacl != nullptr;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) {
            return ::GetLastError();
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // The plain and callback forms share their layout; object entries
        // are for directory objects, not files.
        const bool bAllows =
            header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
        const bool bDenies =
            header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE;
        if (!bAllows && !bDenies) {
            continue;
        }
        auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // SidStart is the first part of the SID itself, so its address serves as the PSID. An
        // inherit-only entry applies to children, not to this object, hence the flag.
        security.entries.push_back({SidText(&entry->SidStart), entry->Mask, bAllows,
                                    (header->AceFlags & INHERIT_ONLY_ACE) != 0});
    }
    return ERROR_SUCCESS;
}

}  // namespace

std::optional<LocationProblem> CheckOwnLocation() {
    wchar_t program[MAX_PATH * 2];
    // A path that does not fit is cut off and the buffer's size returned, so cch at that size
    // counts as failure.
    const DWORD cch = ::GetModuleFileNameW(nullptr, program, ARRAYSIZE(program));
    if (cch == 0 || cch >= ARRAYSIZE(program)) {
        return LocationProblem{"the guard's own path", cch == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER};
    }
    const std::wstring file(program, cch);
    // For "C:\Tools\G.exe" the slash is at 8 and the folder is "C:\Tools". At 2 the backslash is
    // kept, since "C:" alone means the current folder of that drive.
    const std::size_t slash = file.find_last_of(L'\\');
    // "C:\KestravaGuard.exe" lives in "C:\".
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash == 2 ? 3 : slash);
    const std::string runningAs = RunningAsSid();
    for (const std::wstring& path : {file, folder}) {
        ObjectSecurity security;
        if (const DWORD dwError = ReadObjectSecurity(path, security); dwError != ERROR_SUCCESS) {
            return LocationProblem{"the permissions of " + Shown(path), dwError};
        }
        if (const std::optional<UntrustedGrant> grant = FindUntrustedGrant(security, runningAs)) {
            return LocationProblem{Shown(path) + ": " + AccountOf(grant->sid) + " may " +
                                   ChangingRightsText(grant->rights)};
        }
    }
    return std::nullopt;
}

}  // namespace kestrava
