// What Kestrava Guard does while its service runs: watches the policy key
// and the Windows Update service's key, and when the policy turns Automatic
// Updates off but the service is not disabled, puts the service back to
// disabled through the one apply core, within its put-back budget.
#pragma once

#include <windows.h>

namespace kestrava {

// How long a stop may take at most: the longest step is one change under
// the change lock (a stop request ends the wait for the lock at once).
inline constexpr DWORD kGuardStopWaitHintMs = 15000;

// Runs until stopEvent is signalled (ERROR_SUCCESS), or until a wait
// fails (its error).
DWORD RunGuard(HANDLE stopEvent);

}  // namespace kestrava
