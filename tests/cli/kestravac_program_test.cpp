// The kestravac.exe file itself: a console program that runs as the
// invoking user.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/unique_handle.h"
#include "common/win32_handles.h"
#include "tests/cli/kestravac_runner.h"
#include "tests/support/programs_under_test.h"

namespace kestrava::test {
namespace {

using ModuleHandle = UniqueHandle<NullHandleTraits<HMODULE, &FreeLibrary>>;

TEST(KestravacProgram, ManifestRunsItAsTheInvokingUser) {
    // The file is mapped as data and as an image resource, so none of its code runs and its
    // bitness need not match this test program's.
    const ModuleHandle module(
        LoadLibraryExW(KestravacPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << "error " << GetLastError();
    const HMODULE image = module.Get();
    // Resource id 1 is where Windows looks for the manifest of a program it starts, so a manifest
    // under another id would not count.
    const HRSRC info = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(info, nullptr);
    const void* data = LockResource(LoadResource(image, info));
    ASSERT_NE(data, nullptr);
    // A resource carries no terminating zero, so the length must come from SizeofResource.
    const std::string manifest(static_cast<const char*>(data), SizeofResource(image, info));

    // The match is on exact text: another attribute order or spacing in the manifest fails here
    // too.
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"), std::string::npos);
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10";
}

TEST(KestravacProgram, IsAConsoleProgram) {
    const HANDLE opened = CreateFileW(KestravacPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so the raw handle is checked
    // before KernelHandle owns it.
    ASSERT_NE(opened, INVALID_HANDLE_VALUE);
    const KernelHandle file(opened);
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS nt{};
    DWORD dwRead = 0;
    // The DOS header comes first because its e_lfanew gives the offset of the NT headers.
    // Subsystem lies at the same offset in the 32-bit and 64-bit layouts, so this build's
    // IMAGE_NT_HEADERS reads it from either kind of program.
    ASSERT_TRUE(ReadFile(file.Get(), &dos, sizeof dos, &dwRead, nullptr) &&
                SetFilePointer(file.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                ReadFile(file.Get(), &nt, sizeof nt, &dwRead, nullptr));
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
    // The release ships i686 programs; the build's own tests run x86_64 ones.
    EXPECT_EQ(nt.FileHeader.Machine, TestingReleasePrograms() ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64);
}

}  // namespace
}  // namespace kestrava::test
