#include "tests/e2e/process_resources.h"

#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "tests/e2e/remote_window.h"

namespace kestrava::e2e {
namespace {

template <typename Function>
Function NtdllFunction(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), name)));
}

// The kernel handles a process holds, from the system's list of all handles
// (SystemHandleInformation): Wine answers GetProcessHandleCount with 0.
std::optional<DWORD> CountKernelHandles(DWORD processId) {
    using QuerySystemInformation = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const auto query = NtdllFunction<QuerySystemInformation>("NtQuerySystemInformation");
    if (query == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(1 << 16);
    for (int attempt = 0; attempt < 16; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = query(static_cast<SYSTEM_INFORMATION_CLASS>(SystemHandleInformation), buffer.data(),
                                      static_cast<ULONG>(buffer.size()), &needed);
        if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status < 0) {
            return std::nullopt;
        }
        const auto* info = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
        DWORD count = 0;
        for (ULONG i = 0; i < info->Count; ++i) {
            if (info->Handle[i].OwnerPid == processId) {
                ++count;
            }
        }
        return count;
    }
    return std::nullopt;
}

// The GDI objects a process holds, read from its GDI handle table, which
// the system maps into each process and names in the process environment
// block (GdiSharedHandleTable): Wine answers GetGuiResources with 0. An entry
// in use has a type; a free one has none. 64-bit layout (Windows and Wine;
// Wine's entries are 24 bytes for 32-bit processes too, and a 32-bit run of
// the paint test read counts this way from a WoW64 process).
constexpr std::uint8_t kRegionType = 4;

std::optional<std::map<unsigned, DWORD>> ReadGdiTable(HANDLE process) {
#if defined(_WIN64)
    using QueryInformationProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = NtdllFunction<QueryInformationProcess>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic{};
    if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) < 0) {
        return std::nullopt;
    }
    constexpr std::size_t kGdiSharedHandleTableOffset = 0xF8;
    constexpr std::size_t kEntries = 0x10000;
    constexpr std::size_t kEntrySize = 24;
    constexpr std::size_t kTypeOffset = 14;
    std::uint64_t table = 0;
    SIZE_T read = 0;
    if (!::ReadProcessMemory(process, reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress) + kGdiSharedHandleTableOffset,
                             &table, sizeof table, &read) ||
        table == 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> entries(kEntries * kEntrySize);
    if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(), entries.size(), &read)) {
        return std::nullopt;
    }
    std::map<unsigned, DWORD> kinds;
    for (std::size_t i = 0; i < kEntries; ++i) {
        if (const std::uint8_t type = entries[i * kEntrySize + kTypeOffset]; type != 0) {
            ++kinds[type];
        }
    }
    return kinds;
#else
    static_cast<void>(process);
    return std::nullopt;
#endif
}

// Without regions: Wine makes and frees them for update and visible areas
// of its own accord (a window at rest moves by one or two).
std::optional<DWORD> CountGdiObjects(HANDLE process, bool withRegions) {
    const auto kinds = ReadGdiTable(process);
    if (!kinds) {
        return std::nullopt;
    }
    DWORD count = 0;
    for (const auto& [type, entries] : *kinds) {
        if (withRegions || type != kRegionType) {
            count += entries;
        }
    }
    return count;
}

BOOL CALLBACK CountChild(HWND /*window*/, LPARAM count) {
    ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

DWORD CountWindows(DWORD processId) {
    DWORD count = 0;
    for (HWND window : TopLevelWindowsOf(processId)) {
        ++count;
        ::EnumChildWindows(window, &CountChild, reinterpret_cast<LPARAM>(&count));
    }
    return count;
}

void PrintCount(std::ostream& out, const char* name, const std::optional<DWORD>& count) {
    out << name << " ";
    if (count) {
        out << *count;
    } else {
        out << "unknown";
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ProcessResources& resources) {
    out << "{";
    PrintCount(out, "handles", resources.handles);
    PrintCount(out << ", ", "kernel handles listed", resources.kernelHandles);
    PrintCount(out << ", ", "GDI table entries", resources.gdiTableEntries);
    PrintCount(out << ", ", "GDI objects", resources.gdiObjects);
    PrintCount(out << ", ", "USER objects", resources.userObjects);
    return out << ", windows " << resources.windows << "}";
}

ProcessResources ReadProcessResources(HANDLE process, DWORD processId) {
    // Both ways of counting: what the system reports, and what the tables
    // show where it does not report (Wine).
    ProcessResources resources;
    // 0 is no answer either: every process holds some handles.
    DWORD handles = 0;
    if (::GetProcessHandleCount(process, &handles) && handles != 0) {
        resources.handles = handles;
    }
    // 0 is no answer: a process with a window holds GDI and USER objects.
    ::SetLastError(ERROR_SUCCESS);
    if (const DWORD gdi = ::GetGuiResources(process, GR_GDIOBJECTS); gdi != 0) {
        resources.gdiObjects = gdi;
    }
    if (const DWORD user = ::GetGuiResources(process, GR_USEROBJECTS); user != 0) {
        resources.userObjects = user;
    }
    resources.kernelHandles = CountKernelHandles(processId);
    resources.gdiTableEntries = CountGdiObjects(process, true);
    resources.windows = CountWindows(processId);
    return resources;
}

std::optional<DWORD> GdiObjectCount(HANDLE process) {
    if (const DWORD reported = ::GetGuiResources(process, GR_GDIOBJECTS); reported != 0) {
        return reported;
    }
    return CountGdiObjects(process, false);
}

std::optional<std::map<unsigned, DWORD>> GdiObjectsByKind(HANDLE process) {
    return ReadGdiTable(process);
}

std::string GdiKindName(unsigned kind) {
    // Wine's object types (ntgdi.h).
    switch (kind) {
    case 0x01: return "DC";
    case 0x04: return "region";
    case 0x05: return "bitmap";
    case 0x08: return "palette";
    case 0x0a: return "font";
    case 0x10: return "brush";
    case 0x21: return "enhanced metafile DC";
    case 0x26: return "metafile";
    case 0x30: return "pen";
    case 0x41: return "memory DC";
    case 0x46: return "enhanced metafile";
    case 0x50: return "extended pen";
    case 0x66: return "metafile DC";
    default: {
        char name[16];
        std::snprintf(name, sizeof name, "type 0x%02x", kind);
        return name;
    }
    }
}

std::optional<DWORD> UserObjectCount(HANDLE process, DWORD processId) {
    if (const DWORD reported = ::GetGuiResources(process, GR_USEROBJECTS); reported != 0) {
        return reported;
    }
    const DWORD windows = CountWindows(processId);
    return windows != 0 ? std::optional<DWORD>(windows) : std::nullopt;
}

std::optional<DWORD> CountOwnHeapBlocks() {
    std::vector<HANDLE> heaps(64);
    DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count == 0) {
        return std::nullopt;
    }
    if (count > heaps.size()) {
        heaps.resize(count);
        count = ::GetProcessHeaps(count, heaps.data());
    }
    heaps.resize(std::min<std::size_t>(count, heaps.size()));
    DWORD blocks = 0;
    for (HANDLE heap : heaps) {
        if (!::HeapLock(heap)) {
            return std::nullopt;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                ++blocks;
            }
        }
        const DWORD error = ::GetLastError();
        ::HeapUnlock(heap);
        if (error != ERROR_NO_MORE_ITEMS) {
            return std::nullopt;
        }
    }
    return blocks;
}

}  // namespace kestrava::e2e
