// A child program's exit code as a failure message shows it: a plain number,
// or, for a program that ended by an exception nobody handled (its code is
// then the exit code), the code in hex with what it means.
#pragma once

#include <windows.h>

#include <string>

namespace kestrava::test {

// "0", "3", "0xC0000005 (access violation: the program crashed)".
std::string DescribeExitCode(DWORD exitCode);

}  // namespace kestrava::test
