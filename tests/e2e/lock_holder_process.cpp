#include "tests/e2e/lock_holder_process.h"

#include <string>

#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/kestrava_app_driver.h"

namespace kestrava::e2e {

::testing::AssertionResult LockHolderProcess::Start() {
    const std::wstring eventName =
        L"Local\\KestravaTestLockHeld." + std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(::GetTickCount());
    const KernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!held) {
        return ::testing::AssertionFailure() << "could not create the event: error " << ::GetLastError();
    }
    const std::wstring program = BesideThisProgram(L"change_lock_holder.exe");
    std::wstring commandLine = L"\"" + program + L"\" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &created)) {
        return ::testing::AssertionFailure() << "could not start change_lock_holder.exe: error " << ::GetLastError();
    }
    ::CloseHandle(created.hThread);
    m_process.Reset(created.hProcess);
    const HANDLE waits[] = {held.Get(), m_process.Get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(kUiWait.count())) != WAIT_OBJECT_0) {
        Kill();
        return ::testing::AssertionFailure() << "change_lock_holder.exe did not take the lock";
    }
    return ::testing::AssertionSuccess();
}

void LockHolderProcess::Kill() {
    if (m_process) {
        ::TerminateProcess(m_process.Get(), 9);
        ::WaitForSingleObject(m_process.Get(), static_cast<DWORD>(kUiWait.count()));
        m_process.Reset();
    }
}

}  // namespace kestrava::e2e
