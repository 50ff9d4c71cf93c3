/*
 * Wraps CreateProcessW in a loop that allows one repeat, and only for ERROR_INTERNAL_ERROR.
 */
#include "tests/support/process_start.h"

namespace kestrava::test {

BOOL StartProcess(const std::wstring& program, const std::wstring& commandLine, BOOL bInheritHandles, DWORD dwFlags,
                  const wchar_t* folder, STARTUPINFOW& startup, PROCESS_INFORMATION& created,
                  LARGE_INTEGER* startedAt) {
    for (int attempt = 0;; ++attempt) {
        // Made afresh in each round, so the second try does not get a line the first one altered.
        std::wstring line = commandLine;  // CreateProcessW may write into it
        if (startedAt != nullptr) {
            ::QueryPerformanceCounter(startedAt);
        }
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, bInheritHandles, dwFlags, nullptr, folder,
                             &startup, &created)) {
            return TRUE;
        }
        // On the first failure attempt is 0 and the loop may go on; on the second it is 1 and the
        // function returns.
        if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt > 0) {
            return FALSE;
        }
    }
}

}  // namespace kestrava::test
