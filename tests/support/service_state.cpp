/*
 * Queries and changes the Windows Update service through the service control manager, and restores
 * it after a test. The query and change functions open the service anew with the one access right
 * they need, and waiting means polling GetServiceState. UpdateServiceGuard records settings and
 * puts back those that differ. ServiceRemovalGuard copies the whole service before deleting it,
 * and Restore builds it again from that copy: first the service, then its access rights, then its
 * registry key.
 */
#include <vector>

#include "tests/support/system_state.h"
#include "update/service/service_handle.h"
#include "update/service/update_service.h"

namespace kestrava::test {

namespace {

constexpr DWORD kPollIntervalMs = 50;
constexpr DWORD kSettleTimeoutMs = 10000;

const std::wstring& ServiceName() {
    static const std::wstring name = Widen(kUpdateServiceName);
    return name;
}

const std::wstring& ServiceKeyPath() {
    static const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + ServiceName();
    return path;
}

ServiceHandle OpenManager() {
    return ServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

ServiceHandle OpenUpdateService(SC_HANDLE manager, DWORD access) {
    return ServiceHandle(OpenServiceW(manager, ServiceName().c_str(), access));
}

// Runs check() until it is true or the timeout has passed.
template <typename Check>
bool PollUntil(DWORD dwTimeoutMs, Check check) {
    // The check comes before the clock, so it runs at least once even with a timeout of 0. With
    // 10000 ms and a pause of 50 ms there are at most about 200 rounds.
    const ULONGLONG deadline = GetTickCount64() + dwTimeoutMs;
    for (;;) {
        if (check()) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(kPollIntervalMs);
    }
}

// The configuration in the form QueryServiceConfigW gives it.
std::vector<BYTE> QueryConfig(SC_HANDLE service) {
    // The first call only yields the needed size. The structure's string pointers point into the
    // same buffer, behind the structure, so they are valid only as long as the returned vector
    // lives. An empty vector means the query failed.
    DWORD dwNeeded = 0;
    QueryServiceConfigW(service, nullptr, 0, &dwNeeded);
    std::vector<BYTE> buffer(dwNeeded);
    if (dwNeeded == 0 ||
        !QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data()),
                             dwNeeded, &dwNeeded)) {
        buffer.clear();
    }
    return buffer;
}

std::wstring OrEmpty(const wchar_t* text) {
    return text != nullptr ? std::wstring(text) : std::wstring();
}

// A double-null-terminated list, kept with its terminators.
std::vector<wchar_t> MultiString(const wchar_t* list) {
    std::vector<wchar_t> copy;
    if (list != nullptr) {
        for (const wchar_t* p = list; *p != L'\0'; p += wcslen(p) + 1) {
            copy.insert(copy.end(), p, p + wcslen(p) + 1);
        }
    }
    // A null or empty list becomes just these two terminators, which stand for no dependencies.
    // After copied entries, which bring their own terminators, the list ends here too.
    copy.push_back(L'\0');
    copy.push_back(L'\0');
    return copy;
}

bool StopAndWait(SC_HANDLE service) {
    // The result of the stop request is not looked at; the state reached decides. A service that
    // is already stopped therefore counts as success at once.
    SERVICE_STATUS status{};
    ::ControlService(service, SERVICE_CONTROL_STOP, &status);
    return WaitForServiceState(SERVICE_STOPPED, kSettleTimeoutMs);
}

}  // namespace

bool UpdateServiceExists() {
    const ServiceHandle manager = OpenManager();
    return manager && OpenUpdateService(manager.Get(), SERVICE_QUERY_STATUS);
}

std::optional<DWORD> GetServiceStartType() {
    const ServiceHandle manager = OpenManager();
    const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_QUERY_CONFIG);
    if (!service) {
        return std::nullopt;
    }
    const std::vector<BYTE> config = QueryConfig(service.Get());
    if (config.empty()) {
        return std::nullopt;
    }
    return reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(config.data())->dwStartType;
}

bool SetServiceStartType(DWORD dwStartType) {
    const ServiceHandle manager = OpenManager();
    const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_CHANGE_CONFIG);
    // SERVICE_NO_CHANGE and the null pointers leave every other setting as it is.
    return service &&
           ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, dwStartType, SERVICE_NO_CHANGE,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::optional<bool> GetServiceDelayedAutoStart() {
    const ServiceHandle manager = OpenManager();
    const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_QUERY_CONFIG);
    SERVICE_DELAYED_AUTO_START_INFO delayed{};
    DWORD dwNeeded = 0;
    if (!service || !QueryServiceConfig2W(service.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO,
                                          reinterpret_cast<BYTE*>(&delayed), sizeof delayed, &dwNeeded)) {
        return std::nullopt;
    }
    return delayed.fDelayedAutostart != FALSE;
}

bool SetServiceDelayedAutoStart(bool bDelayed) {
    const ServiceHandle manager = OpenManager();
    const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_CHANGE_CONFIG);
    SERVICE_DELAYED_AUTO_START_INFO delayed{};
    delayed.fDelayedAutostart = bDelayed ? TRUE : FALSE;
    return service && ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed);
}

std::optional<DWORD> GetServiceState() {
    const ServiceHandle manager = OpenManager();
    const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    if (!service || !QueryServiceStatus(service.Get(), &status)) {
        return std::nullopt;
    }
    return status.dwCurrentState;
}

bool StartUpdateService() {
    const ServiceHandle manager = OpenManager();
    const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_START);
    if (!service) {
        return false;
    }
    // StartServiceW returns before the service is running, hence the wait below. A service that is
    // already running is no failure.
    if (!StartServiceW(service.Get(), 0, nullptr) &&
        GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        return false;
    }
    return WaitForServiceState(SERVICE_RUNNING, kSettleTimeoutMs);
}

bool WaitForServiceState(DWORD dwState, DWORD dwTimeoutMs) {
    // An empty optional equals no state, so a service that cannot be queried is polled until the
    // timeout and gives false.
    return PollUntil(dwTimeoutMs, [dwState] { return GetServiceState() == dwState; });
}

// Settings that cannot be read stay empty, and the destructor then leaves them alone. Only
// SERVICE_RUNNING counts as running; a service still starting does not.
UpdateServiceGuard::UpdateServiceGuard()
    : m_startType(GetServiceStartType()),
      m_delayedAutoStart(GetServiceDelayedAutoStart()),
      m_bWasRunning(GetServiceState() == SERVICE_RUNNING) {}

// The order matters: the start type comes back before the start, because a disabled service cannot
// be started. If a test disables and stops a running demand-start service, this sets type 3 again
// in place of 4 and then starts it.
UpdateServiceGuard::~UpdateServiceGuard() {
    const std::optional<DWORD> state = GetServiceState();
    if (!m_bWasRunning && state && *state != SERVICE_STOPPED) {
        const ServiceHandle manager = OpenManager();
        const ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_STOP);
        StopAndWait(service.Get());
    }
    if (m_startType && GetServiceStartType() != m_startType) {
        SetServiceStartType(*m_startType);
    }
    // A flag left set would turn a later test's "automatic (2)" into
    // "automatic, delayed start (2)".
    if (m_delayedAutoStart && GetServiceDelayedAutoStart() != m_delayedAutoStart) {
        SetServiceDelayedAutoStart(*m_delayedAutoStart);
    }
    if (m_bWasRunning && state != SERVICE_RUNNING) {
        StartUpdateService();
    }
}

// Owns copies of all strings, because those in QUERY_SERVICE_CONFIGW end with the constructor's
// buffer. An empty securityDescriptor or registryKey was not read, and Restore skips it.
struct ServiceRemovalGuard::SavedService {
    DWORD dwServiceType = 0;
    DWORD dwStartType = 0;
    DWORD dwErrorControl = 0;
    std::wstring binaryPath;
    std::wstring loadOrderGroup;
    std::vector<wchar_t> dependencies;
    std::wstring startName;
    std::wstring displayName;
    std::vector<BYTE> securityDescriptor;  // DACL only
    std::optional<RegistryTree> registryKey;
};

// Each early return leaves m_saved null, so Restore never creates a service that this guard did
// not delete.
ServiceRemovalGuard::ServiceRemovalGuard() {
    const ServiceHandle manager = OpenManager();
    ServiceHandle service = OpenUpdateService(manager.Get(), SERVICE_ALL_ACCESS);
    if (!service) {
        return;
    }
    const std::vector<BYTE> config = QueryConfig(service.Get());
    if (config.empty()) {
        return;
    }
    const auto& c = *reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(config.data());
    auto saved = std::make_unique<SavedService>();
    saved->dwServiceType = c.dwServiceType;
    saved->dwStartType = c.dwStartType;
    saved->dwErrorControl = c.dwErrorControl;
    saved->binaryPath = OrEmpty(c.lpBinaryPathName);
    saved->loadOrderGroup = OrEmpty(c.lpLoadOrderGroup);
    saved->dependencies = MultiString(c.lpDependencies);
    saved->startName = OrEmpty(c.lpServiceStartName);
    saved->displayName = OrEmpty(c.lpDisplayName);

    DWORD dwNeeded = 0;
    QueryServiceObjectSecurity(service.Get(), DACL_SECURITY_INFORMATION, nullptr, 0, &dwNeeded);
    saved->securityDescriptor.resize(dwNeeded);
    if (dwNeeded == 0 ||
        !QueryServiceObjectSecurity(service.Get(), DACL_SECURITY_INFORMATION,
                                    saved->securityDescriptor.data(), dwNeeded, &dwNeeded)) {
        saved->securityDescriptor.clear();
    }
    // Must come before DeleteService, since the service's key goes away with the service.
    saved->registryKey = SaveRegistryTree(ServiceKeyPath());

    SERVICE_STATUS status{};
    // A running service would only be marked for deletion and stay until it stops.
    if (QueryServiceStatus(service.Get(), &status) && status.dwCurrentState != SERVICE_STOPPED) {
        StopAndWait(service.Get());
    }
    if (!DeleteService(service.Get())) {
        return;
    }
    m_saved = std::move(saved);
    service.Reset();  // the deletion completes once the last handle is closed
    // Stays false when the service is still there after the timeout; m_saved is set all the same,
    // so Restore still works.
    m_bRemoved = PollUntil(kSettleTimeoutMs, [] { return !UpdateServiceExists(); });
}

ServiceRemovalGuard::~ServiceRemovalGuard() {
    Restore();
}

bool ServiceRemovalGuard::Restore() {
    // Nothing was deleted, or an earlier call has already restored it; the destructor's call then
    // changes nothing.
    if (!m_saved) {
        return UpdateServiceExists();
    }
    const SavedService& s = *m_saved;
    const ServiceHandle manager = OpenManager();
    ServiceHandle service;
    // A service still marked for deletion cannot be created again yet.
    PollUntil(kSettleTimeoutMs, [&] {
        service.Reset(CreateServiceW(
            manager.Get(), ServiceName().c_str(), s.displayName.c_str(), SERVICE_ALL_ACCESS,
            s.dwServiceType, s.dwStartType, s.dwErrorControl, s.binaryPath.c_str(),
            s.loadOrderGroup.empty() ? nullptr : s.loadOrderGroup.c_str(), nullptr,
            s.dependencies.data(), s.startName.empty() ? nullptr : s.startName.c_str(), nullptr));
        // Only the marked-for-deletion error is worth another round; success or any other error
        // ends the polling.
        return service || GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE;
    });
    // m_saved is kept here, so a later call, at the latest the destructor's, tries again.
    if (!service) {
        return false;
    }
    if (!s.securityDescriptor.empty()) {
        SetServiceObjectSecurity(service.Get(), DACL_SECURITY_INFORMATION,
                                 const_cast<BYTE*>(s.securityDescriptor.data()));
    }
    // Values and subkeys the service configuration does not cover
    // (description, parameters, failure actions).
    if (s.registryKey) {
        // Follows CreateServiceW, which makes the key; values of the same name are overwritten
        // with the saved ones.
        WriteRegistryTree(ServiceKeyPath(), *s.registryKey);
    }
    // Ends the life of what s refers to, so s must not be used below.
    m_saved.reset();
    m_bRemoved = false;
    return true;
}

}  // namespace kestrava::test
