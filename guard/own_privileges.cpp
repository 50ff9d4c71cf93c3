/*
 * Reads the token's privilege list, squeezes it in place down to the entries that are not
 * required, and passes that same buffer back to Windows marked for removal. Required privileges
 * are left out of the request and so keep their present state.
 */
#include "guard/own_privileges.h"

#include <vector>

#include "common/win32_handles.h"
#include "update/guard/guard_service_contract.h"

namespace kestrava {

namespace {

// Privileges are compared by LUID, looked up by name on this machine. A name whose lookup fails
// matches nothing, so its privilege would be removed.
bool IsRequired(const LUID& luid) {
    for (const char* name : kGuardRequiredPrivileges) {
        LUID required{};
        if (::LookupPrivilegeValueA(nullptr, name, &required) && required.LowPart == luid.LowPart &&
            required.HighPart == luid.HighPart) {
            return true;
        }
    }
    return false;
}

}  // namespace

DWORD KeepOnlyRequiredPrivileges() {
    const TokenHandle token = OpenOwnProcessToken(TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES);
    if (!token) {
        return ::GetLastError();
    }
    // The first call is expected to fail and only gives the size needed; a size of 0 is the real
    // error.
    DWORD cb = 0;
    ::GetTokenInformation(token.Get(), TokenPrivileges, nullptr, 0, &cb);
    if (cb == 0) {
        return ::GetLastError();
    }
    std::vector<BYTE> buffer(cb);
    if (!::GetTokenInformation(token.Get(), TokenPrivileges, buffer.data(), cb, &cb)) {
        return ::GetLastError();
    }
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
    DWORD removed = 0;
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        LUID_AND_ATTRIBUTES& privilege = privileges->Privileges[i];
        if (IsRequired(privilege.Luid)) {
            continue;
        }
        // removed never exceeds i, so no unread entry is overwritten: of A, B, C with B required,
        // A stays in slot 0, C moves to slot 1 and the count becomes 2.
        privileges->Privileges[removed].Luid = privilege.Luid;
        privileges->Privileges[removed].Attributes = SE_PRIVILEGE_REMOVED;
        ++removed;
    }
    if (removed == 0) {
        return ERROR_SUCCESS;
    }
    privileges->PrivilegeCount = removed;
    // Succeeds with ERROR_NOT_ALL_ASSIGNED when some were not removed.
    ::SetLastError(ERROR_SUCCESS);
    if (!::AdjustTokenPrivileges(token.Get(), FALSE, privileges, 0, nullptr, nullptr)) {
        return ::GetLastError();
    }
    return ::GetLastError();
}

}  // namespace kestrava
