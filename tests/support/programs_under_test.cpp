/*
 * Resolves the folder from the environment on each call, with no caching, so a change to the
 * variable takes effect at the next call. An empty result from ReleaseProgramsFolder is the one
 * signal for the build's own programs; the paths and the soak counts both follow from it.
 */
#include "tests/support/programs_under_test.h"

#include <windows.h>

namespace kestrava::test {

namespace {

constexpr wchar_t kProgramsDirVariable[] = L"KESTRAVA_PROGRAMS_DIR";

std::wstring WithTrailingBackslash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    return folder;
}

std::wstring ReleaseProgramsFolder() {
    // Given no buffer, the call returns the size with the terminating null, or 0 when the variable
    // is not set.
    const DWORD size = ::GetEnvironmentVariableW(kProgramsDirVariable, nullptr, 0);
    if (size == 0) {
        return std::wstring();
    }
    std::wstring folder(size, L'\0');
    // The second call returns the length without the null, so C:\rel goes from 7 characters to 6.
    // A variable set to nothing ends up empty and counts as not set.
    folder.resize(::GetEnvironmentVariableW(kProgramsDirVariable, folder.data(), size));
    for (wchar_t& c : folder) {
        if (c == L'/') c = L'\\';
    }
    return folder;
}

}  // namespace

std::wstring ThisProgramsFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A cut-off path returns the full buffer size, so only a smaller length proves the path is
        // whole; otherwise the buffer is doubled and the call repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // The + 1 keeps the backslash: C:\t\a.exe becomes C:\t\.
    path.erase(path.find_last_of(L"\\/") + 1);
    return path;
}

std::wstring ProgramsUnderTestFolder() {
    const std::wstring release = ReleaseProgramsFolder();
    return release.empty() ? ThisProgramsFolder() : WithTrailingBackslash(release);
}

std::wstring ProgramUnderTestPath(const wchar_t* fileName) {
    return ProgramsUnderTestFolder() + fileName;
}

bool TestingReleasePrograms() {
    return !ReleaseProgramsFolder().empty();
}

int SoakRounds(int full, int releaseRounds) {
    return TestingReleasePrograms() ? releaseRounds : full;
}

}  // namespace kestrava::test
