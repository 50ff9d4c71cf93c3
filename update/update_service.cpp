#include "update/update_service.h"

#include "common/trace.h"
#include "update/service_handle.h"
#include "update/status_rules.h"

namespace kestrava {

static_assert(SERVICE_DISABLED == 4, "IsServiceStartTypeEnabled tests against 4");

namespace {

constexpr DWORD kConfigBufferSize = 4096;

unsigned LastError() {
    return static_cast<unsigned>(GetLastError());
}

// The manager and the service opened in it. The service is declared after
// the manager, so it is closed first.
struct OpenedService {
    ServiceHandle manager;
    ServiceHandle service;

    explicit operator bool() const { return static_cast<bool>(service); }
};

// Opens the manager and then the service; on failure traces for caller and
// returns what could be opened (false as a whole).
OpenedService OpenUpdateService(const char* caller, DWORD serviceAccess,
                                DWORD managerAccess = SC_MANAGER_ALL_ACCESS) {
    OpenedService opened;
    opened.manager.Reset(OpenSCManagerA(nullptr, nullptr, managerAccess));
    if (!opened.manager) {
        KTRACE("%s - Failed to open service manager. Error = 0x%.8x", caller, LastError());
        return opened;
    }
    opened.service.Reset(OpenServiceA(opened.manager.Get(), kUpdateServiceName, serviceAccess));
    if (!opened.service) {
        KTRACE("%s - Failed to open service %s. Error = 0x%.8x", caller, kUpdateServiceName,
               LastError());
    }
    return opened;
}

}  // namespace

BOOL CheckService(BOOL& bServiceEnabled) {
    constexpr char kName[] = "CMorvaneDlg::CheckService";
    KTRACE("%s - Checking the Service %s.", kName, kUpdateServiceName);

    // Connecting is all a query needs: so the status can be read without
    // administrator rights, as the command line does.
    const OpenedService opened = OpenUpdateService(kName, SERVICE_QUERY_CONFIG, SC_MANAGER_CONNECT);
    if (!opened) {
        return FALSE;
    }

    union {
        QUERY_SERVICE_CONFIGA config;
        BYTE bytes[kConfigBufferSize];
    } buffer{};
    DWORD dwBytesNeeded = 0;
    if (!QueryServiceConfigA(opened.service.Get(), &buffer.config, kConfigBufferSize,
                             &dwBytesNeeded)) {
        KTRACE("%s - QueryServiceConfig Failed for service %s. Error = 0x%.8x", kName,
               kUpdateServiceName, LastError());
        return FALSE;
    }
    const DWORD dwStartType = buffer.config.dwStartType;
    KTRACE("%s - Current status of service %s is %d", kName, kUpdateServiceName,
           static_cast<int>(dwStartType));

    bServiceEnabled = IsServiceStartTypeEnabled(dwStartType) ? TRUE : FALSE;
    return TRUE;
}

BOOL ManageService(BOOL bEnable) {
    constexpr char kName[] = "CMorvaneDlg::ManageService";
    KTRACE("%s - %s the Service %s.", kName, bEnable ? "Enabling" : "Disabling",
           kUpdateServiceName);

    const OpenedService opened = OpenUpdateService(kName, SERVICE_ALL_ACCESS);
    if (!opened) {
        return FALSE;
    }

    const DWORD dwStartType = bEnable ? SERVICE_AUTO_START : SERVICE_DISABLED;
    if (!ChangeServiceConfigA(opened.service.Get(), SERVICE_NO_CHANGE, dwStartType,
                              SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr)) {
        KTRACE("%s - ChangeServiceConfig Failed for service %s. Error = 0x%.8x", kName,
               kUpdateServiceName, LastError());
        return FALSE;
    }
    KTRACE("%s - Successfully %s the Service %s.", kName, bEnable ? "Enabled" : "Disabled",
           kUpdateServiceName);
    return TRUE;
}

BOOL ControlService() {
    constexpr char kName[] = "CMorvaneDlg::ControlService";
    KTRACE("%s - Stopping Service %s.", kName, kUpdateServiceName);

    const OpenedService opened = OpenUpdateService(kName, SERVICE_ALL_ACCESS);
    if (!opened) {
        return FALSE;
    }

    // Not waited for, and a refusal is no failure: a service that is not
    // running cannot be stopped.
    SERVICE_STATUS status{};
    ::ControlService(opened.service.Get(), SERVICE_CONTROL_STOP, &status);
    KTRACE("%s - Successfully Stopped the service %s.", kName, kUpdateServiceName);
    return TRUE;
}

ServiceStartConfig WindowsDefaultServiceStart() {
    // Without a manifest that names later versions, Windows 8.1 and 10
    // report 6.2 here, which is on the same side of the rule.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) {
        version.dwMajorVersion = 10;  // every supported system answers; assume a current one
        version.dwMinorVersion = 0;
    }
    return DefaultUpdateServiceStart(version.dwMajorVersion, version.dwMinorVersion);
}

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
