// The owners of the Windows handle kinds that more than one folder uses, all
// made from the one UniqueHandle template: each closes its handle exactly
// once, with the call that kind needs. A kind only one folder needs keeps
// its owner there (RegistryKey in update/policy, ServiceHandle in
// update/service, WinHttpHandle in versioncheck, the GDI owners in
// framework/gdi.h), made the same way.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

// A kernel object: process, thread, event, mutex, access token. The null
// handle counts as none.
using KernelHandle = UniqueHandle<NullHandleTraits<HANDLE, &::CloseHandle>>;

// A process's access token is a kernel object; the name says what it holds.
using TokenHandle = KernelHandle;

// An open file (CreateFile), whose "no handle" value is INVALID_HANDLE_VALUE,
// not null.
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

// A loaded DLL, or one loaded as a data file (LoadLibraryEx), freed once.
using ModuleHandle = UniqueHandle<NullHandleTraits<HMODULE, &::FreeLibrary>>;

// An event source registered for writing (RegisterEventSource).
using EventSourceHandle = UniqueHandle<NullHandleTraits<HANDLE, &::DeregisterEventSource>>;

// An event log opened for reading (OpenEventLog).
using EventLogHandle = UniqueHandle<NullHandleTraits<HANDLE, &::CloseEventLog>>;

// Memory the system allocated for the caller with LocalAlloc (a string SID,
// a security descriptor, a FormatMessage buffer), freed with LocalFree.
template <typename Pointer>
struct LocalMemoryTraits {
    using Handle = Pointer;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle memory) noexcept { ::LocalFree(memory); }
};
template <typename Pointer>
using LocalMemory = UniqueHandle<LocalMemoryTraits<Pointer>>;

// The token of this process, opened for query; none when it cannot be had.
inline TokenHandle OpenOwnProcessToken(DWORD access = TOKEN_QUERY) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), access, &token)) {
        return TokenHandle();
    }
    return TokenHandle(token);
}

}  // namespace kestrava
