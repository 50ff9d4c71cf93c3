/*
 * Opens the update service with the rights a step needs, then reads its start type, changes it or
 * sends a stop request. OpenUpdateService is the shared first step: it returns the manager
 * connection and the service handle together in one OpenedService, which must stay alive while the
 * service handle is used. A failed open is reported through the thread's last error, so a caller
 * has to fetch it before another call overwrites it. CheckService can run over a manager
 * connection its caller holds, while the functions that change or stop the service connect for
 * themselves.
 */
#include "update/service/update_service.h"

#include <vector>

#include "common/trace.h"
#include "update/service/service_defaults.h"
#include "update/service/service_handle.h"

namespace kestrava {

// service_defaults.h includes no Windows header and works with the bare number, so the build has
// to stop here if the SDK's constant differs.
static_assert(SERVICE_DISABLED == 4, "IsServiceStartTypeEnabled tests against 4");

OpenedService OpenUpdateService(const char* caller, DWORD serviceAccess, SC_HANDLE manager) {
    OpenedService opened{ServiceManagerConnection(manager), {}};
    if (opened.manager.Get() == nullptr) {
        const DWORD dwError = GetLastError();
        KTRACE("%s - Failed to open service manager. Error = 0x%.8x", caller, static_cast<unsigned>(dwError));
        // Tracing may change the last error, so the saved code is put back for the caller to read.
        SetLastError(dwError);
        return opened;
    }
    opened.service.Reset(OpenServiceA(opened.manager.Get(), kUpdateServiceName, serviceAccess));
    if (!opened.service) {
        const DWORD dwError = GetLastError();
        KTRACE("%s - Failed to open service %s. Error = 0x%.8x", caller, kUpdateServiceName,
               static_cast<unsigned>(dwError));
        SetLastError(dwError);
    }
    return opened;
}

DWORD QueryServiceStartType(SC_HANDLE service, DWORD& dwStartType) {
    // A buffer of the documented largest size answers in one call (each call
    // is a round trip to the service manager); should the configuration
    // still not fit, the answer tells the size, and it may grow in between,
    // so ask again while it does.
    constexpr DWORD kLargestConfig = 8 * 1024;
    std::vector<BYTE> buffer(kLargestConfig);
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD dwNeeded = 0;
        // Taken anew on each pass, because the resize below can move the storage and leave an
        // earlier pointer dangling.
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        if (QueryServiceConfigA(service, config, static_cast<DWORD>(buffer.size()), &dwNeeded)) {
            dwStartType = config->dwStartType;
            return ERROR_SUCCESS;
        }
        const DWORD dwError = GetLastError();
        // Another pass is made only for a size above the present one, so each resize grows the
        // buffer: with 8192 bytes and an answer of 9000, the next pass has 9000.
        if (dwError != ERROR_INSUFFICIENT_BUFFER || dwNeeded <= buffer.size()) {
            // A failed call that left no error code must not come back as ERROR_SUCCESS, since
            // dwStartType was not set.
            return dwError == ERROR_SUCCESS ? ERROR_INVALID_DATA : dwError;
        }
        buffer.resize(dwNeeded);
    }
    // Four passes in a row were each told a larger size; dwStartType is still untouched.
    return ERROR_INSUFFICIENT_BUFFER;
}

BOOL CheckService(BOOL& bServiceEnabled, SC_HANDLE manager) {
    constexpr char kName[] = "CheckService";
    KTRACE("%s - Checking the Service %s.", kName, kUpdateServiceName);

    const OpenedService opened = OpenUpdateService(kName, SERVICE_QUERY_CONFIG, manager);
    if (!opened) {
        return FALSE;
    }
    DWORD dwStartType = 0;
    const DWORD dwError = QueryServiceStartType(opened.service.Get(), dwStartType);
    if (dwError != ERROR_SUCCESS) {
        KTRACE("%s - QueryServiceConfig Failed for service %s. Error = 0x%.8x", kName, kUpdateServiceName,
               static_cast<unsigned>(dwError));
        return FALSE;
    }
    KTRACE("%s - Current status of service %s is %d", kName, kUpdateServiceName, static_cast<int>(dwStartType));

    bServiceEnabled = IsServiceStartTypeEnabled(dwStartType) ? TRUE : FALSE;
    return TRUE;
}

DWORD SetUpdateServiceStartType(DWORD dwStartType) {
    constexpr char kName[] = "ManageService";
    const bool bEnable = dwStartType != SERVICE_DISABLED;
    KTRACE("%s - %s the Service %s.", kName, bEnable ? "Enabling" : "Disabling", kUpdateServiceName);

    const OpenedService opened = OpenUpdateService(kName, SERVICE_CHANGE_CONFIG);
    if (!opened) {
        // opened is still alive while this is evaluated, so closing its manager connection cannot
        // have changed the last error yet.
        return GetLastError();
    }
    // SERVICE_NO_CHANGE and the null pointers tell Windows to keep the other settings, such as the
    // service type, binary path and account.
    if (!ChangeServiceConfigA(opened.service.Get(), SERVICE_NO_CHANGE, dwStartType, SERVICE_NO_CHANGE, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        const DWORD dwError = GetLastError();
        KTRACE("%s - ChangeServiceConfig Failed for service %s. Error = 0x%.8x", kName, kUpdateServiceName,
               static_cast<unsigned>(dwError));
        return dwError;
    }
    KTRACE("%s - Successfully %s the Service %s.", kName, bEnable ? "Enabled" : "Disabled", kUpdateServiceName);
    return ERROR_SUCCESS;
}

BOOL ManageService(BOOL bEnable) {
    return SetUpdateServiceStartType(bEnable ? SERVICE_AUTO_START : SERVICE_DISABLED) == ERROR_SUCCESS ? TRUE
                                                                                                       : FALSE;
}

// Inside this namespace the function hides the Win32 one of the same name, so the call below needs
// its leading :: to reach Windows.
BOOL ControlService() {
    constexpr char kName[] = "ControlService";
    KTRACE("%s - Stopping Service %s.", kName, kUpdateServiceName);

    const OpenedService opened = OpenUpdateService(kName, SERVICE_STOP);
    if (!opened) {
        return FALSE;
    }

    // Not waited for, and a refusal is no failure: a service that is not
    // running cannot be stopped.
    SERVICE_STATUS status{};
    ::ControlService(opened.service.Get(), SERVICE_CONTROL_STOP, &status);
    KTRACE("%s - Stop requested for the service %s.", kName, kUpdateServiceName);
    return TRUE;
}

ServiceStartConfig WindowsDefaultServiceStart() {
    // Without a manifest that names later versions, Windows 8.1 and 10
    // report 6.2 here, which is on the same side of the rule.
    OSVERSIONINFOW version{};
    // GetVersionExW requires the structure's size to be filled in before the call.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) {
        version.dwMajorVersion = 10;  // every supported system answers; assume a current one
        version.dwMinorVersion = 0;
    }
    return DefaultUpdateServiceStart(version.dwMajorVersion, version.dwMinorVersion);
}

// Works in two steps that can end differently: if the start type is set but the delayed flag is
// refused, bStartTypeSet is true, bDelayedSet is false and dwError holds the second step's error.
// The first step is not undone.
ServiceStartChange SetServiceStartConfig(const ServiceStartConfig& config) {
    constexpr char kName[] = "SetServiceStartConfig";
    ServiceStartChange change;
    const OpenedService opened = OpenUpdateService(kName, SERVICE_CHANGE_CONFIG);
    if (!opened) {
        change.dwError = GetLastError();
        return change;
    }
    if (!ChangeServiceConfigA(opened.service.Get(), SERVICE_NO_CHANGE, config.dwStartType, SERVICE_NO_CHANGE,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        change.dwError = GetLastError();
        KTRACE("%s - ChangeServiceConfig Failed for service %s. Error = 0x%.8x", kName, kUpdateServiceName,
               static_cast<unsigned>(change.dwError));
        return change;
    }
    change.bStartTypeSet = true;
    // The delayed flag belongs to automatic start, so for any other start type the second step
    // counts as done without a call.
    if (config.dwStartType != SERVICE_AUTO_START) {
        change.bDelayedSet = true;
        return change;
    }
    SERVICE_DELAYED_AUTO_START_INFO delayed{};
    delayed.fDelayedAutostart = config.bDelayedAutoStart ? TRUE : FALSE;
    change.bDelayedSet =
        ChangeServiceConfig2A(opened.service.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed) != FALSE;
    if (!change.bDelayedSet) {
        change.dwError = GetLastError();
        KTRACE("%s - ChangeServiceConfig2 Failed for service %s. Error = 0x%.8x", kName, kUpdateServiceName,
               static_cast<unsigned>(change.dwError));
    }
    return change;
}

}  // namespace kestrava
