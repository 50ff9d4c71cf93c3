// A program that crashes in a test prefix ends at once, with its exception
// code as its exit code, and a failure message names that code. In a Wine
// prefix as made, winedbg --auto starts on a crash and holds the process
// until someone ends it; tests/wine-prefix.sh switches that debugger off.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/win32_handles.h"
#include "tests/support/exit_code.h"
#include "tests/support/process_start.h"
#include "tests/support/programs_under_test.h"

namespace kestrava::test {
namespace {

// Far more than a crashing program needs to start and end under load, far
// less than a held crash takes (until CTest's time-out).
constexpr DWORD kEndWaitMs = 10000;

// The build's own crashing program beside this one, or the one named by
// KESTRAVA_I686_PROGRAM (the i686 build's, for the 32-bit suite).
std::wstring CrashingProgram() {
    wchar_t named[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"KESTRAVA_I686_PROGRAM", named, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        return std::wstring(named, length);
    }
    return ThisProgramsFolder() + L"crash_on_purpose.exe";
}

TEST(TestPrefix, ACrashingProgramEndsAtOnceWithItsExceptionCode) {
    const std::wstring program = CrashingProgram();
    const std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    ASSERT_TRUE(test::StartProcess(program, commandLine, FALSE, 0, nullptr, startup, created))
        << "could not start the crashing program: error " << ::GetLastError();
    const KernelHandle process(created.hProcess);
    const KernelHandle thread(created.hThread);

    if (::WaitForSingleObject(process.Get(), kEndWaitMs) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 1);
        FAIL() << "the crashed program still ran after " << kEndWaitMs / 1000
               << " s: a debugger holds it (Wine's automatic debugger is on in this prefix)";
    }
    DWORD exitCode = 0;
    ASSERT_TRUE(::GetExitCodeProcess(process.Get(), &exitCode));
    EXPECT_EQ(DescribeExitCode(exitCode), "0xC0000005 (access violation: the program crashed)");
}

}  // namespace
}  // namespace kestrava::test
