// Late-bound system functions: WinHTTP taken from the system folder, complete
// there, and a module without its functions binds none of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "common/system_library.h"
#include "common/system_functions.h"

namespace kestrava {
namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

std::wstring ModuleFolder(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder(path, length);
    return Lower(folder.substr(0, folder.find_last_of(L'\\')));
}

std::wstring SystemFolder() {
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    return Lower(std::wstring(path, length));
}

TEST(SystemFunctions, WinHttpIsCompleteAndComesFromTheSystemFolder) {
    const WinHttpFunctions& api = WinHttp();
    ASSERT_TRUE(api.AllFound());
    HMODULE module = nullptr;
    ASSERT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(api.WinHttpOpen)), &module));
    EXPECT_EQ(ModuleFolder(module), SystemFolder());
}

TEST(SystemFunctions, AModuleWithoutWinHttpBindsNothing) {
    const WinHttpFunctions api = WinHttpFunctions::BindFrom(::GetModuleHandleW(L"kernel32.dll"));
    EXPECT_FALSE(api.AllFound());
    EXPECT_EQ(api.WinHttpOpen, nullptr);
    EXPECT_EQ(api.WinHttpCloseHandle, nullptr);
    EXPECT_FALSE(WinHttpFunctions::BindFrom(nullptr).AllFound());
}

TEST(SystemLibrary, LoadsByNameFromTheSystemFolderOnly) {
    const ModuleHandle module(LoadSystemLibrary(L"winhttp.dll"));
    ASSERT_TRUE(module);
    EXPECT_EQ(ModuleFolder(module.Get()), SystemFolder());
    // A name that exists nowhere in the system folder is not looked for elsewhere.
    EXPECT_FALSE(ModuleHandle(LoadSystemLibrary(L"no-such-kestrava-library.dll")));
}

}  // namespace
}  // namespace kestrava
