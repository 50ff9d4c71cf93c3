// KestravaGuard.exe: the service that keeps the Windows Update service
// disabled while the Automatic Updates policy turns updates off (keeper.h).
// It runs only under the service control manager, as SYSTEM, installed by
// the installer package's Guard feature.
#include <windows.h>

#include "common/win32_handles.h"
#include "common/system_library.h"
#include "guard/keeper.h"

namespace {

wchar_t g_serviceName[] = L"KestravaGuard";
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;

void ReportState(DWORD dwState, DWORD dwWaitHintMs = 0) {
    static DWORD s_checkPoint = 0;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = dwState;
    status.dwControlsAccepted = dwState == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = NO_ERROR;
    status.dwWaitHint = dwWaitHintMs;
    status.dwCheckPoint = dwState == SERVICE_RUNNING || dwState == SERVICE_STOPPED ? 0 : ++s_checkPoint;
    ::SetServiceStatus(g_statusHandle, &status);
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
    g_statusHandle = ::RegisterServiceCtrlHandlerExW(g_serviceName, HandleControl, nullptr);
    if (g_statusHandle == nullptr) {
        return;
    }
    const kestrava::KernelHandle stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stopEvent) {
        ReportState(SERVICE_STOPPED);
        return;
    }
    g_stopEvent = stopEvent.Get();
    ReportState(SERVICE_RUNNING);
    kestrava::RunGuard(stopEvent.Get());
    // Every handle of the guard (the watched keys) is closed by now: nothing
    // it held keeps its files or keys from being removed.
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
    SERVICE_TABLE_ENTRYW services[] = {{g_serviceName, GuardServiceMain}, {nullptr, nullptr}};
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
