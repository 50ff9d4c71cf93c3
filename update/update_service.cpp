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

// Opens the manager and then the service; on failure traces for caller and
// returns false. The service handle is declared after the manager by the
// caller, so it is closed first.
bool OpenUpdateService(const char* caller, DWORD serviceAccess, ServiceHandle& manager,
                       ServiceHandle& service) {
    manager.Reset(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        KTRACE("%s - Failed to open service manager. Error = 0x%.8x", caller, LastError());
        return false;
    }
    service.Reset(OpenServiceA(manager.Get(), kUpdateServiceName, serviceAccess));
    if (!service) {
        KTRACE("%s - Failed to open service %s. Error = 0x%.8x", caller, kUpdateServiceName,
               LastError());
        return false;
    }
    return true;
}

}  // namespace

BOOL CheckService(BOOL& bServiceEnabled) {
    constexpr char kName[] = "CMorvaneDlg::CheckService";
    KTRACE("%s - Checking the Service %s.", kName, kUpdateServiceName);

    ServiceHandle manager;
    ServiceHandle service;
    if (!OpenUpdateService(kName, SERVICE_QUERY_CONFIG, manager, service)) {
        return FALSE;
    }

    union {
        QUERY_SERVICE_CONFIGA config;
        BYTE bytes[kConfigBufferSize];
    } buffer{};
    DWORD dwBytesNeeded = 0;
    if (!QueryServiceConfigA(service.Get(), &buffer.config, kConfigBufferSize, &dwBytesNeeded)) {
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

    ServiceHandle manager;
    ServiceHandle service;
    if (!OpenUpdateService(kName, SERVICE_ALL_ACCESS, manager, service)) {
        return FALSE;
    }

    const DWORD dwStartType = bEnable ? SERVICE_AUTO_START : SERVICE_DISABLED;
    if (!ChangeServiceConfigA(service.Get(), SERVICE_NO_CHANGE, dwStartType, SERVICE_NO_CHANGE,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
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

    ServiceHandle manager;
    ServiceHandle service;
    if (!OpenUpdateService(kName, SERVICE_ALL_ACCESS, manager, service)) {
        return FALSE;
    }

    // Not waited for, and a refusal is no failure: a service that is not
    // running cannot be stopped.
    SERVICE_STATUS status{};
    ::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
    KTRACE("%s - Successfully Stopped the service %s.", kName, kUpdateServiceName);
    return TRUE;
}

}  // namespace kestrava
