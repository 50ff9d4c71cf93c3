/*
 * Starts a console program with stdout and stderr sent into two pipes, and returns both texts with
 * the exit code. RunKestravac supplies the path, RunKestravacAt adds the schema hand-over, and
 * RunConsoleProgram does the work beneath them. Its order matters: start the program, close this
 * side's write ends, read both pipes to their end, and only then ask for the exit code. The texts
 * are kept as written, and Out() and Err() derive the LF form on each call.
 */
#include "tests/cli/kestravac_runner.h"

#include <windows.h>

#include <cstring>
#include <thread>

#include "common/win32_handles.h"
#include "tests/schemas/json_documents.h"
#include "tests/support/exit_code.h"
#include "tests/support/process_start.h"
#include "tests/support/programs_under_test.h"

namespace kestrava::test {

std::wstring KestravacPath() {
    return ProgramUnderTestPath(L"kestravac.exe");
}

namespace {

constexpr DWORD kRunTimeoutMs = 60000;

std::wstring Widen(const char* text) {
    std::wstring wide;
    for (const char* p = text; *p != '\0'; ++p) {
        // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would be
        // sign-extended to 0xFFE9.
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    return wide;
}

// Reads a pipe to its end.
void Drain(HANDLE pipe, std::string& text) {
    char buffer[4096];
    DWORD dwRead = 0;
    // ReadFile fails with a broken pipe once the last write end is closed, and that is the normal
    // way out of this loop.
    while (ReadFile(pipe, buffer, sizeof buffer, &dwRead, nullptr) && dwRead > 0) {
        text.append(buffer, dwRead);
    }
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before LF is dropped: "a\r\nb\rc" becomes "a\nb\rc", and a CR that
        // ends the text stays.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

std::string KestravacRun::Out() const {
    return WithoutCarriageReturns(out);
}

std::string KestravacRun::Err() const {
    return WithoutCarriageReturns(err);
}

std::ostream& operator<<(std::ostream& os, const KestravacRun& run) {
    os << "exit code ";
    if (run.exitCode == -1) {
        os << "none (not started, or ended by the test after its time-out)";
    } else {
        // The cast undoes the one made when the code was stored, so a crash code such as
        // 0xC0000005, negative as an int, is described by its unsigned value.
        os << DescribeExitCode(static_cast<DWORD>(run.exitCode));
    }
    return os << "\n--- stdout\n" << run.Out() << "--- stderr\n" << run.Err();
}

KestravacRun RunKestravac(std::initializer_list<const char*> arguments) {
    return RunKestravacAt(KestravacPath(), arguments);
}

KestravacRun RunKestravacAt(const std::wstring& program, std::initializer_list<const char*> arguments) {
    KestravacRun run = RunConsoleProgram(program, arguments);
    bool bJson = false;
    const char* command = nullptr;
    for (const char* argument : arguments) {
        bJson = bJson || std::strcmp(argument, "--json") == 0;
        // The first matching argument wins, so a later "status" or "history" does not change which
        // schema is used.
        if (command == nullptr && (std::strcmp(argument, "status") == 0 || std::strcmp(argument, "history") == 0)) {
            command = argument;
        }
    }
    // A failed run is not handed over.
    if (bJson && command != nullptr && run.exitCode == 0) {
        HandToSchemaCheck(std::strcmp(command, "status") == 0 ? JsonSchema::Status : JsonSchema::History, run.Out());
    }
    return run;
}

KestravacRun RunConsoleProgram(const std::wstring& program, std::initializer_list<const char*> arguments) {
    KestravacRun run;
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const char* argument : arguments) {
        commandLine += L" \"" + Widen(argument) + L"\"";  // the tests pass no quotes or backslashes
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    KernelHandle outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(outRead.Receive(), outWrite.Receive(), &inherit, 0) ||
        !CreatePipe(errRead.Receive(), errWrite.Receive(), &inherit, 0)) {
        return run;
    }
    // CreatePipe made all four ends inheritable; the program should get only the two write ends.
    SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION created{};
    if (!test::StartProcess(program, commandLine, TRUE, CREATE_NO_WINDOW, nullptr, startup, created)) {
        run.err = "could not start the program: error " + std::to_string(GetLastError());
        return run;
    }
    const KernelHandle process(created.hProcess);
    const KernelHandle thread(created.hThread);
    outWrite.Reset();  // the pipes end when the program's copies close
    errWrite.Reset();

    // Both pipes are read at once: if stdout were read to its end first, a program that filled the
    // stderr pipe would block, and so would this read.
    std::thread errReader([&] { Drain(errRead.Get(), run.err); });
    Drain(outRead.Get(), run.out);
    // The thread writes run.err through a reference, so it must finish before run is returned.
    errReader.join();

    DWORD exitCode = 0;
    if (WaitForSingleObject(process.Get(), kRunTimeoutMs) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.Get(), &exitCode)) {
        run.exitCode = static_cast<int>(exitCode);
    } else {
        // exitCode stays -1 here, while the output read so far is kept.
        TerminateProcess(process.Get(), 1);
    }
    return run;
}

bool IsPlainAscii(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // An empty text passes; DEL (0x7F) and the bytes from 0x80 up do not.
        if (!(byte == '\t' || byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F))) {
            return false;
        }
    }
    return true;
}

}  // namespace kestrava::test
