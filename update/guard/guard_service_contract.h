// What Kestrava Guard's service promises the administrator: the only
// privilege it keeps (the package declares the same), and the
// service-specific exit codes of its last status when it stops on its own.
// Documented in docs/admin-guide.md; never renumber one. Portable: no
// Windows header.
#pragma once

#include <cstdint>

namespace kestrava {

// Bypass traverse checking: every process has it; the service manager, the
// registry, the event log and the permissions it reads need nothing more
// of SYSTEM.
inline constexpr const char* kGuardRequiredPrivileges[] = {"SeChangeNotifyPrivilege"};

// dwServiceSpecificExitCode, with dwWin32ExitCode ERROR_SERVICE_SPECIFIC_ERROR.
enum class GuardExitCode : std::uint32_t {
    LocationNotProtected = 1,  // its file or folder can be changed by another account (event 1009)
    PrivilegesNotDropped = 2,  // the other privileges could not be removed from its token (event 1010)
    StartFailed = 3,           // what it needs to run could not be made (event 1010)
    WaitFailed = 4,            // its wait for changes failed (event 1010)
};

}  // namespace kestrava
