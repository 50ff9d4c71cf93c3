// Starting a program under test. Wine now and then fails a start before any
// of the new program has run: CreateProcess then gives ERROR_INTERNAL_ERROR
// (the new process ended during Wine's own set-up of it, with no exit code
// of its own). Seen in full test runs, in a different test each time, and
// never again when the test was repeated. Nothing of the program ran, so
// such a start is made once more; any other failure, or the same one
// twice, is the caller's to report.
#pragma once

#include <windows.h>

#include <string>

namespace kestrava::test {

// CreateProcessW with these arguments (no security attributes, the caller's
// environment). startedAt, where given, is the performance counter just
// before the start that succeeded (the benchmarks time starts from it).
BOOL StartProcess(const std::wstring& program, const std::wstring& commandLine, BOOL bInheritHandles, DWORD dwFlags,
                  const wchar_t* folder, STARTUPINFOW& startup, PROCESS_INFORMATION& created,
                  LARGE_INTEGER* startedAt = nullptr);

}  // namespace kestrava::test
