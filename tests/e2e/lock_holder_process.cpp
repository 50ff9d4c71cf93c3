/*
 * Runs a helper program that takes the change lock, and gives the test a hold on that lock's mutex
 * which outlasts the helper. Start returns once the helper has signalled a named event.
 * KeepTheLockAlive then searches the helper's handles for the mutex and duplicates it into this
 * process, so it needs the helper still running. Kill ends the helper but leaves the duplicate, so
 * the mutex object lives on and LockHandleCount can still be asked about it.
 */
#include "tests/e2e/lock_holder_process.h"

#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/kestrava_app_driver.h"
#include "tests/support/process_start.h"

namespace kestrava::e2e {

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// The handle values a process holds, from the system's list of all handles.
std::vector<HANDLE> HandlesOf(DWORD processId) {
    // The size needed is not known beforehand and can change between calls as handles come and go,
    // so the buffer grows until the list fits. If 100000 bytes are needed, 65536 becomes 131072.
    // After 16 tries the result is empty, as for any other error.
    std::vector<std::uint8_t> buffer(1 << 16);
    for (int attempt = 0; attempt < 16; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = ::NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(SystemHandleInformation),
                                                           buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        std::vector<HANDLE> handles;
        if (status >= 0) {
            const auto* info = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
            for (ULONG i = 0; i < info->Count; ++i) {
                if (info->Handle[i].OwnerPid == processId) {
                    // The value means something only inside the owning process; here it has to go
                    // through DuplicateHandle first.
                    handles.push_back(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(info->Handle[i].HandleValue)));
                }
            }
        }
        return handles;
    }
    return {};
}

// The object's type name ("Mutant" for a mutex) and its name, if any.
std::wstring ObjectText(HANDLE object, OBJECT_INFORMATION_CLASS what) {
    alignas(8) std::uint8_t buffer[4096];
    ULONG needed = 0;
    if (::NtQueryObject(object, what, buffer, sizeof buffer, &needed) < 0) {
        return {};
    }
    // Both answers start with the UNICODE_STRING.
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
    // Length is in bytes and the text need not end in a null: "Mutant" has length 12, so 6
    // characters. An object without a name has a null Buffer.
    return text->Buffer != nullptr ? std::wstring(text->Buffer, text->Length / sizeof(wchar_t)) : std::wstring();
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

::testing::AssertionResult LockHolderProcess::Start() {
    const std::wstring eventName =
        L"Local\\KestravaTestLockHeld." + std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(::GetTickCount());
    // Created before the helper starts, so that it exists when the helper looks for it. Manual
    // reset keeps it signalled once set.
    const KernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!held) {
        return ::testing::AssertionFailure() << "could not create the event: error " << ::GetLastError();
    }
    const std::wstring program = BesideThisProgram(L"change_lock_holder.exe");
    std::wstring commandLine = L"\"" + program + L"\" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!test::StartProcess(program, commandLine, FALSE, CREATE_NO_WINDOW, nullptr, startup, created)) {
        return ::testing::AssertionFailure() << "could not start change_lock_holder.exe: error " << ::GetLastError();
    }
    ::CloseHandle(created.hThread);
    m_process.Reset(created.hProcess);
    m_processId = created.dwProcessId;
    // Waiting on the process as well makes a helper that exits early fail at once instead of after
    // the full wait.
    const HANDLE waits[] = {held.Get(), m_process.Get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(kUiWait.count())) != WAIT_OBJECT_0) {
        Kill();
        return ::testing::AssertionFailure() << "change_lock_holder.exe did not take the lock";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LockHolderProcess::KeepTheLockAlive() {
    // The lock's mutex is the holder's one mutex named ...AutomaticUpdatesChange
    // (in Global\ or in the program's private namespace).
    std::string seen;
    for (HANDLE theirs : HandlesOf(m_processId)) {
        KernelHandle ours;
        // The list is a snapshot: a handle may have been closed since, or may not allow
        // duplication. Such handles are passed over.
        if (!::DuplicateHandle(m_process.Get(), theirs, ::GetCurrentProcess(), ours.Receive(), 0, FALSE,
                               DUPLICATE_SAME_ACCESS)) {
            continue;
        }
        const std::wstring type = ObjectText(ours.Get(), ObjectTypeInformation);
        // The type is checked before the name is asked for, because a name query can block on some
        // file objects, such as pipes in synchronous use.
        if (type != L"Mutant") {
            continue;
        }
        const std::wstring name = ObjectText(ours.Get(), ObjectNameInformation);
        if (EndsWith(name, L"AutomaticUpdatesChange")) {
            m_lockKeptAlive = std::move(ours);
            return ::testing::AssertionSuccess();
        }
        seen += " \"";
        for (const wchar_t c : name) {
            seen += c < 0x80 ? static_cast<char>(c) : '?';
        }
        seen += "\"";
    }
    return ::testing::AssertionFailure() << "change_lock_holder.exe holds no handle to the lock's mutex (mutexes seen:"
                                         << seen << ")";
}

// Counts the open handles in all processes, the duplicate kept here included, so 1 means that
// nobody else has the mutex open.
std::optional<unsigned long> LockHolderProcess::LockHandleCount() const {
    PUBLIC_OBJECT_BASIC_INFORMATION basic{};
    ULONG size = 0;
    if (!m_lockKeptAlive || ::NtQueryObject(m_lockKeptAlive.Get(), ObjectBasicInformation, &basic, sizeof basic, &size) < 0) {
        return std::nullopt;
    }
    return basic.HandleCount;
}

// Termination is asynchronous, so the wait lets the helper's handles be closed before the caller
// goes on. A second call finds m_process empty and does nothing.
void LockHolderProcess::Kill() {
    if (m_process) {
        ::TerminateProcess(m_process.Get(), 9);
        ::WaitForSingleObject(m_process.Get(), static_cast<DWORD>(kUiWait.count()));
        m_process.Reset();
    }
}

}  // namespace kestrava::e2e
