// The guard's token holds only the privileges it uses. Where the service
// manager has applied the service's required privileges (the package's
// MsiServiceConfig rows) this removes nothing more; where it has not (an
// installer that ignores those rows, as Wine's does, or a service
// registered by hand), LocalSystem would keep SeDebug, SeImpersonate, SeTcb,
// SeBackup, SeRestore, SeLoadDriver and the rest.
#pragma once

#include <windows.h>

namespace kestrava {

// Removes from this process's token (SE_PRIVILEGE_REMOVED, for good) every
// privilege but those of kGuardRequiredPrivileges. ERROR_SUCCESS, or why
// not.
DWORD KeepOnlyRequiredPrivileges();

}  // namespace kestrava
