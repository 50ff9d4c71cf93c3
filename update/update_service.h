// The Windows Update service "wuauserv" on the local machine: its start
// type and a stop request. Each call opens the service control manager and
// the service, does its one thing and closes both.
#pragma once

#include <windows.h>

#include "update/service_defaults.h"
#include "update/update_service_name.h"

namespace kestrava {

// Returns 1 and sets bServiceEnabled (1 unless the start type is
// SERVICE_DISABLED) when the configuration was read; 0 with the flag left
// alone otherwise.
BOOL CheckService(BOOL& bServiceEnabled);

// Sets the start type to SERVICE_AUTO_START (bEnable nonzero) or
// SERVICE_DISABLED, changing nothing else. Returns 1 when it was changed.
BOOL ManageService(BOOL bEnable);

// Sends SERVICE_CONTROL_STOP without waiting. Returns 1 when the manager and
// the service could be opened, whether or not the service accepted the
// request (a stopped service refuses it). Calls ::ControlService inside.
BOOL ControlService();

// Windows' own start configuration of the service for the running Windows
// version (DefaultUpdateServiceStart).
ServiceStartConfig WindowsDefaultServiceStart();

struct ServiceStartChange {
    bool bStartTypeSet = false;
    bool bDelayedSet = false;  // also true when the configuration needs no delayed start
    DWORD dwError = ERROR_SUCCESS;  // why the first step that failed failed
};

// Sets the start type and, with automatic start, the delayed-start flag;
// changes nothing else.
ServiceStartChange SetServiceStartConfig(const ServiceStartConfig& config);

}  // namespace kestrava
