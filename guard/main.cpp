// KestravaGuard.exe: the service that keeps the Windows Update service
// disabled while the Automatic Updates policy turns updates off (keeper.h).
// It runs only under the service control manager, as SYSTEM, installed by
// the installer package's Guard feature. Before it does anything it drops
// the privileges it does not use and checks that nobody but SYSTEM and
// administrators can change its program or folder; whenever it stops other
// than on request, it writes one error event and ends with a
// service-specific exit code (update/guard/guard_service_contract.h).
#include <windows.h>

#include <optional>

#include "common/system_library.h"
#include "common/win32_handles.h"
#include "guard/keeper.h"
#include "guard/location_check.h"
#include "guard/own_privileges.h"
#include "update/change/change_event.h"
#include "update/change/change_event_log.h"
#include "update/guard/guard_rule.h"
#include "update/guard/guard_service_contract.h"
#include "update/status/machine_facts_reader.h"

namespace {

using kestrava::GuardExitCode;

SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;
// Its checks read a few files and its token: well within this.
constexpr DWORD kStartWaitHintMs = 10000;

void ReportState(DWORD dwState, DWORD dwWaitHintMs = 0, std::optional<GuardExitCode> exitCode = std::nullopt) {
    static DWORD s_checkPoint = 0;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = dwState;
    status.dwControlsAccepted = dwState == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode ? ERROR_SERVICE_SPECIFIC_ERROR : NO_ERROR;
    status.dwServiceSpecificExitCode = exitCode ? static_cast<DWORD>(*exitCode) : 0;
    status.dwWaitHint = dwWaitHintMs;
    status.dwCheckPoint = dwState == SERVICE_RUNNING || dwState == SERVICE_STOPPED ? 0 : ++s_checkPoint;
    ::SetServiceStatus(g_statusHandle, &status);
}

// An end other than a stop request: its one error event, then its last
// status with the code that says why.
void StopOnItsOwn(const kestrava::ChangeEventKind& event, GuardExitCode exitCode, const char* what, DWORD dwError) {
    kestrava::LogGuardStopEvent(event, kestrava::ReadStatusReport(), what, dwError);
    ReportState(SERVICE_STOPPED, 0, exitCode);
}

DWORD WINAPI HandleControl(DWORD dwControl, DWORD, LPVOID, LPVOID) {
    switch (dwControl) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        ReportState(SERVICE_STOP_PENDING, kestrava::kGuardStopWaitHintMs);
        ::SetEvent(g_stopEvent);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI GuardServiceMain(DWORD, LPWSTR*) {
    g_statusHandle = ::RegisterServiceCtrlHandlerExW(kestrava::kGuardServiceNameW, HandleControl, nullptr);
    if (g_statusHandle == nullptr) {
        // No status can be reported; the service manager sees the process
        // end without one, a failure its failure actions answer.
        kestrava::LogGuardStopEvent(kestrava::kGuardFailedEvent, kestrava::ReadStatusReport(),
                                    "register with the service manager", ::GetLastError());
        return;
    }
    ReportState(SERVICE_START_PENDING, kStartWaitHintMs);
    if (const DWORD dwError = kestrava::KeepOnlyRequiredPrivileges(); dwError != ERROR_SUCCESS) {
        StopOnItsOwn(kestrava::kGuardFailedEvent, GuardExitCode::PrivilegesNotDropped,
                     "remove the privileges it does not use from its token", dwError);
        return;
    }
    if (const std::optional<kestrava::LocationProblem> problem = kestrava::CheckOwnLocation()) {
        StopOnItsOwn(kestrava::kGuardLocationRefusedEvent, GuardExitCode::LocationNotProtected,
                     problem->text.c_str(), problem->dwError);
        return;
    }
    const kestrava::KernelHandle stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stopEvent) {
        StopOnItsOwn(kestrava::kGuardFailedEvent, GuardExitCode::StartFailed, "make its stop event", ::GetLastError());
        return;
    }
    g_stopEvent = stopEvent.Get();
    ReportState(SERVICE_RUNNING);
    const DWORD dwEnd = kestrava::RunGuard(stopEvent.Get());
    // Every handle of the guard (the watched keys) is closed by now: nothing
    // it held keeps its files or keys from being removed.
    if (dwEnd != ERROR_SUCCESS) {
        StopOnItsOwn(kestrava::kGuardFailedEvent, GuardExitCode::WaitFailed, "wait for the next change", dwEnd);
        return;
    }
    ReportState(SERVICE_STOPPED);
}

void WriteStderr(const char* text) {
    DWORD dwWritten = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &dwWritten, nullptr);
}

}  // namespace

int main() {
    // Runs as SYSTEM: DLLs come from the system folder, never from its own.
    kestrava::RestrictDllSearchToSystemFolder();
    // Own process: the service manager ignores the name here, and never
    // writes to it.
    SERVICE_TABLE_ENTRYW services[] = {{const_cast<LPWSTR>(kestrava::kGuardServiceNameW), GuardServiceMain},
                                       {nullptr, nullptr}};
    if (!::StartServiceCtrlDispatcherW(services)) {
        if (::GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
            WriteStderr("KestravaGuard.exe runs only as the service Kestrava Guard, which the Kestrava installer "
                        "package installs (feature Guard).\r\n");
            return 2;
        }
        return 1;
    }
    return 0;
}
