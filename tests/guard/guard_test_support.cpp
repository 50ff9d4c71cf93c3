/*
 * Drives and watches the guard from outside, through the registry, the service manager and a trace
 * file whose path comes from an environment variable. The free functions keep nothing between
 * calls: each opens its own handles and reads afresh, so a test can poll them while another
 * process makes the change. Functions that read turn a failure into an empty, zeroed or impossible
 * value, while those that change something return an AssertionResult with the error code.
 * RegisteredGuard ties the service's registration to its own lifetime.
 */
#include "tests/guard/guard_test_support.h"

#include "common/win32_handles.h"
#include "update/guard/guard_rule.h"
#include "update/policy/registry_key.h"
#include "update/service/service_handle.h"

namespace kestrava::guard_test {

namespace {

constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";
constexpr wchar_t kUpdateServiceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\wuauserv";

}  // namespace

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    // On success the length excludes the terminating null, but when the buffer is too small it is
    // the size needed, so a value of 1023 characters fits and one of 1024 returns 1025. Unset,
    // empty and too long all give an empty string.
    return length > 0 && length < ARRAYSIZE(value) ? value : L"";
}

std::string ReadTrace() {
    std::string text;
    // Sharing read, write and delete lets the open succeed while other processes still have the
    // trace open for writing.
    const FileHandle file(::CreateFileW(Environment(L"KESTRAVA_GUARD_TRACE").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    // A trace that cannot be opened reads as one without events.
    if (!file) {
        return text;
    }
    char buffer[8192];
    DWORD dwRead = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so both conditions are needed. A
    // read error also ends the loop and keeps the text read so far.
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &dwRead, nullptr) && dwRead > 0) {
        text.append(buffer, dwRead);
    }
    return text;
}

std::vector<e2e::TracedEvent> EventsWithId(std::uint32_t id) {
    std::vector<e2e::TracedEvent> found;
    // The whole trace is read and parsed again on each call, so events written since the last call
    // are found.
    for (const e2e::TracedEvent& event : e2e::ParseEventTrace(ReadTrace())) {
        if (event.messageId == id) {
            found.push_back(event);
        }
    }
    return found;
}

DWORD StoredStartType() {
    DWORD value = 0;
    DWORD cb = sizeof value;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kUpdateServiceKey, L"Start", RRF_RT_REG_DWORD, nullptr, &value, &cb) !=
        ERROR_SUCCESS) {
        // Start types run from 0 to 4, so this value cannot be mistaken for a stored one. A value
        // that is not a REG_DWORD ends here too.
        return 0xFFFFFFFF;
    }
    return value;
}

::testing::AssertionResult SetStartType(DWORD dwStartType) {
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), L"wuauserv", SERVICE_CHANGE_CONFIG) : nullptr);
    // SERVICE_NO_CHANGE and the null arguments leave the rest of the configuration as it is. The
    // failure text below stands for opening the manager or the service as well.
    if (!service || !::ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, dwStartType, SERVICE_NO_CHANGE, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return ::testing::AssertionFailure() << "ChangeServiceConfig: " << ::GetLastError();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SetNoAutoUpdate(const DWORD* value) {
    RegistryKey key;
    // Opens the key or creates it, so a missing key is no error even when the value is only to be
    // removed. The 64-bit view is named so that a 32-bit build does not land in the redirected
    // one.
    LSTATUS status = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                       nullptr, key.Receive(), nullptr);
    if (status == ERROR_SUCCESS) {
        status = value == nullptr ? ::RegDeleteValueW(key.Get(), L"NoAutoUpdate")
                                  : ::RegSetValueExW(key.Get(), L"NoAutoUpdate", 0, REG_DWORD,
                                                     reinterpret_cast<const BYTE*>(value), sizeof *value);
    }
    // Removing a value that is not there already gives the wanted result; the same code when
    // setting one is still a failure.
    if (status != ERROR_SUCCESS && !(value == nullptr && status == ERROR_FILE_NOT_FOUND)) {
        return ::testing::AssertionFailure() << "NoAutoUpdate not set: " << status;
    }
    return ::testing::AssertionSuccess();
}

SERVICE_STATUS_PROCESS GuardStatus() {
    SERVICE_STATUS_PROCESS status{};
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), kGuardServiceNameW, SERVICE_QUERY_STATUS)
                                        : nullptr);
    DWORD cb = 0;
    if (!service || !::QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                            sizeof status, &cb)) {
        // Service states start at 1, so a zeroed status cannot be confused with a real one. Any
        // failure to open or query the service gives it.
        return SERVICE_STATUS_PROCESS{};
    }
    return status;
}

RegisteredGuard::RegisteredGuard(const std::wstring& program) {
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        m_started = ::testing::AssertionFailure() << "OpenSCManager: " << ::GetLastError();
        return;
    }
    // Without the quotes a path such as C:\Program Files\x.exe could be split at the space and
    // C:\Program.exe tried first.
    const std::wstring quoted = L"\"" + program + L"\"";
    // The null account name means LocalSystem. The call fails if a service of this name is still
    // registered.
    const ServiceHandle service(::CreateServiceW(manager.Get(), kGuardServiceNameW, L"Kestrava Guard",
                                                 SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                 SERVICE_ERROR_NORMAL, quoted.c_str(), nullptr, nullptr, nullptr,
                                                 nullptr, nullptr));
    if (!service) {
        m_started = ::testing::AssertionFailure() << "CreateService: " << ::GetLastError();
        return;
    }
    // Success means only that the start was accepted; the service may still be starting, so a test
    // that needs it running has to poll GuardStatus. After a failure here the service stays
    // registered until the destructor removes it.
    if (!::StartServiceW(service.Get(), 0, nullptr)) {
        m_started = ::testing::AssertionFailure() << "StartService: " << ::GetLastError();
        return;
    }
    m_started = ::testing::AssertionSuccess();
}

// Looks the service up by name whatever m_started says, so one that was registered but failed to
// start is removed too.
RegisteredGuard::~RegisteredGuard() {
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    const ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), kGuardServiceNameW, SERVICE_ALL_ACCESS)
                                        : nullptr);
    if (!service) {
        return;
    }
    SERVICE_STATUS status{};
    ::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
    // ControlService returns before the service has stopped, and a deleted service keeps its entry
    // while it runs. State 0 ends the wait as well, and after 20 seconds the deletion is tried
    // regardless.
    WaitFor(std::chrono::seconds(20), [] {
        const DWORD state = GuardStatus().dwCurrentState;
        return state == SERVICE_STOPPED || state == 0;
    });
    ::DeleteService(service.Get());
}

}  // namespace kestrava::guard_test
