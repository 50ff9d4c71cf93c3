/*
 * Keeps DLL loading to the system folder in two ways, chosen by whether kernel32 exports
 * SetDefaultDllDirectories. Where it does, the LOAD_LIBRARY_SEARCH_SYSTEM32 flag does the work;
 * elsewhere LoadSystemLibrary builds a full path itself.
 */
#include "framework/system_library.h"

#include <string>

namespace kestrava {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Present where the LOAD_LIBRARY_SEARCH_* flags are understood too.
SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
    // kernel32 is always loaded; GetModuleHandle loads nothing.
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
}

// Returns the full path of fileName in the system folder, or an empty string when the folder
// cannot be read.
std::wstring SystemFolderPath(const wchar_t* fileName) {
    std::wstring path(MAX_PATH, L'\0');
    UINT length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    // The call returns the length without the terminator on success, but the needed size with it
    // when the buffer is too small. A result of 300 against 260 thus means growing to 300 and
    // asking again.
    if (length >= path.size()) {
        path.resize(length);
        length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    }
    if (length == 0 || length >= path.size()) {
        return std::wstring();
    }
    // Drops the unused tail: for C:\Windows\System32 the path shrinks from 260 to 19 characters,
    // and the added backslash makes 20.
    path.resize(length);
    if (path.back() != L'\\') {
        path += L'\\';
    }
    return path + fileName;
}

}  // namespace

bool RestrictDllSearchToSystemFolder() {
    if (const auto setDefaultDllDirectories = FindSetDefaultDllDirectories()) {
        if (setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            return true;
        }
    }
    ::SetDllDirectoryW(L"");
    // False tells the caller that the process-wide limit to the system folder was not set.
    return false;
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    if (FindSetDefaultDllDirectories() != nullptr) {
        return ::LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    const std::wstring path = SystemFolderPath(fileName);
    if (path.empty()) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The DLL's own dependencies are then looked for in the system folder too.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace kestrava
