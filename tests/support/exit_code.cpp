#include "tests/support/exit_code.h"

#include <cstdio>

namespace kestrava::test {
namespace {

struct KnownCode {
    DWORD code;
    const char* meaning;
};

// The ones a crash of our programs under Wine can end with.
constexpr KnownCode kKnownCodes[] = {
    {0x80000003, "breakpoint"},
    {0x80000100, "a call to a function that Wine does not implement"},
    {0xC0000005, "access violation"},
    {0xC000001D, "illegal instruction"},
    {0xC0000094, "integer division by zero"},
    {0xC00000FD, "stack overflow"},
    {0xC0000135, "a DLL it imports was not found"},
    {0xC0000139, "a function it imports was not found"},
    {0xC0000374, "heap corruption"},
    {0xC0000409, "stack buffer overrun or fast fail"},
};

}  // namespace

std::string DescribeExitCode(DWORD exitCode) {
    // Warning and error severities (the top bit set): an exception code.
    if ((exitCode & 0x80000000u) == 0) {
        return std::to_string(exitCode);
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(exitCode));
    const char* meaning = "an exception";
    for (const KnownCode& known : kKnownCodes) {
        if (known.code == exitCode) {
            meaning = known.meaning;
        }
    }
    return std::string(hex) + " (" + meaning + ": the program crashed)";
}

}  // namespace kestrava::test
