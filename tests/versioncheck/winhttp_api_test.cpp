// WinHTTP bound at run time: taken from the system folder, complete there,
// and a module without its functions binds none of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "framework/system_library.h"
#include "versioncheck/winhttp_api.h"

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

TEST(WinHttpApi, IsCompleteAndComesFromTheSystemFolder) {
    const WinHttpApi& api = GetWinHttpApi();
    ASSERT_TRUE(api.IsComplete());
    HMODULE module = nullptr;
    ASSERT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(api.Open)), &module));
    EXPECT_EQ(ModuleFolder(module), SystemFolder());
}

TEST(WinHttpApi, AModuleWithoutWinHttpBindsNothing) {
    const WinHttpApi api = BindWinHttpApi(::GetModuleHandleW(L"kernel32.dll"));
    EXPECT_FALSE(api.IsComplete());
    EXPECT_EQ(api.Open, nullptr);
    EXPECT_EQ(api.CloseHandle, nullptr);
    EXPECT_FALSE(BindWinHttpApi(nullptr).IsComplete());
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
