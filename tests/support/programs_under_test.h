// Where the Windows tests find the programs they start. By default the
// build's own programs, copied beside the test program; with the environment
// variable KESTRAVA_PROGRAMS_DIR set (a Windows folder, / or \\ between its
// parts), the programs in that folder: the release files as unpacked from
// the archive.
#pragma once

#include <string>

namespace kestrava::test {

// This test program's own folder, with a trailing backslash.
std::wstring ThisProgramsFolder();

// The folder of the programs under test, with a trailing backslash.
std::wstring ProgramsUnderTestFolder();

// fileName in that folder (e.g. L"Kestrava.exe").
std::wstring ProgramUnderTestPath(const wchar_t* fileName);

// Whether the programs under test are the release files rather than the
// build's own.
bool TestingReleasePrograms();

// How many rounds a soak makes: full for the build's own programs, the
// shorter count for the release files (their suite runs in ./dev test).
int SoakRounds(int full, int releaseRounds);

}  // namespace kestrava::test
