// The Windows Update service "wuauserv" on the local machine: its start
// type and a stop request. Each call opens the service control manager and
// the service, does its one thing and closes both; the reads can be given
// a connection to the manager instead, where several follow one another
// (each connection is a round trip of its own, and a slow one under Wine).
#pragma once

#include <windows.h>

#include "update/service/service_defaults.h"
#include "update/service/service_handle.h"
#include "update/service/update_service_name.h"

namespace kestrava {

// The manager and the service opened in it. The service is declared after
// the manager, so it is closed first.
struct OpenedService {
    ServiceManagerConnection manager;
    ServiceHandle service;

    explicit operator bool() const { return static_cast<bool>(service); }
};

// The one way this program opens the service: connecting is all any call
// needs of the manager, and each call asks the service only for the rights
// of its own step (SERVICE_QUERY_CONFIG and SERVICE_QUERY_STATUS to read,
// SERVICE_CHANGE_CONFIG or SERVICE_STOP to switch). On failure traces for
// caller and returns false as a whole, with the last error of the failed open.
// manager: a connection to use (the caller's, not closed here); null to
// connect here.
OpenedService OpenUpdateService(const char* caller, DWORD serviceAccess, SC_HANDLE manager = nullptr);

// The service's start type, the buffer sized from the first call's answer.
// Returns ERROR_SUCCESS and sets dwStartType, or the error that stopped it.
DWORD QueryServiceStartType(SC_HANDLE service, DWORD& dwStartType);

// Returns 1 and sets bServiceEnabled (1 unless the start type is
// SERVICE_DISABLED) when the configuration was read; 0 with the flag left
// alone otherwise. manager as for OpenUpdateService.
BOOL CheckService(BOOL& bServiceEnabled, SC_HANDLE manager = nullptr);

// Sets the start type, changing nothing else. Returns ERROR_SUCCESS or the
// error that stopped it.
DWORD SetUpdateServiceStartType(DWORD dwStartType);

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
