// Runs the real kestravac.exe as a script would: a command line, its exit
// code, what it wrote to stdout and to stderr. The program is the one under
// test (tests/support/programs_under_test.h): by default beside the test
// program, where the build copies it.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>

namespace kestrava::test {

struct KestravacRun {
    int exitCode = -1;  // -1: it could not be started or did not end in time
    std::string out;    // line ends as written (CR LF on Windows)
    std::string err;

    // Output with CR LF turned into LF.
    std::string Out() const;
    std::string Err() const;
};
std::ostream& operator<<(std::ostream& os, const KestravacRun& run);

// The kestravac.exe under test.
std::wstring KestravacPath();

// The output of `status --json` and `history --json` that exits 0 is handed
// to the schema check (tests/schemas/json_documents.h), so a test program
// that runs them is registered with JSON_DOCUMENTS.
KestravacRun RunKestravac(std::initializer_list<const char*> arguments);
// The same, of a kestravac.exe elsewhere.
KestravacRun RunKestravacAt(const std::wstring& program, std::initializer_list<const char*> arguments);
// Any console program, run the same way.
KestravacRun RunConsoleProgram(const std::wstring& program, std::initializer_list<const char*> arguments);

// True when every byte is printable ASCII, a tab, CR or LF.
bool IsPlainAscii(const std::string& text);

}  // namespace kestrava::test
