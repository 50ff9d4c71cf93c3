/*
 * Restricts the process's DLL search and loads DLLs by file name. Both public functions branch on
 * whether Kernel32() supplies SetDefaultDllDirectories; without it, the loader builds a full path
 * through SystemFolderPath.
 */
#include "common/system_library.h"

#include <string>

#include "common/system_functions.h"

namespace kestrava {
namespace {

std::wstring SystemFolderPath(const wchar_t* fileName) {
    std::wstring path(MAX_PATH, L'\0');
    UINT length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    // When the buffer is too small, the call returns the size needed with the terminator,
    // otherwise the length without it. A result of 300 therefore means a resize to 300 and a
    // second call returning 299, which passes the check below.
    if (length >= path.size()) {
        path.resize(length);
        length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    }
    if (length == 0 || length >= path.size()) {
        return std::wstring();
    }
    path.resize(length);
    if (path.back() != L'\\') {
        path += L'\\';
    }
    return path + fileName;
}

}  // namespace

bool RestrictDllSearchToSystemFolder() {
    // Present where the LOAD_LIBRARY_SEARCH_* flags are understood too.
    if (const auto setDefaultDllDirectories = Kernel32().SetDefaultDllDirectories) {
        if (setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            return true;
        }
    }
    ::SetDllDirectoryW(L"");
    return false;
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    if (Kernel32().SetDefaultDllDirectories != nullptr) {
        return ::LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // An empty path means the folder could not be read; the bare name is never tried instead.
    const std::wstring path = SystemFolderPath(fileName);
    if (path.empty()) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The DLL's own dependencies are then looked for in the system folder too.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace kestrava
