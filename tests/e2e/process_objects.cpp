#include "tests/e2e/process_objects.h"

#include <winternl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrava::e2e {

namespace {

// One entry of the GDI handle table of a 64-bit process; Type 0 is a free slot.
struct GdiHandleEntry {
    std::uint64_t object;
    std::uint16_t processId;
    std::uint16_t count;
    std::uint16_t unique;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "the table's entry layout");

constexpr std::size_t kGdiTableEntries = 0x4000;      // the system's limit of GDI handles per table
constexpr std::size_t kPebGdiSharedHandleTable = 0xF8;  // offset in a 64-bit PEB
// Regions are left out: Wine makes and frees them for update and visible
// areas of its own accord (the count of a window at rest moves by one or two).
constexpr std::uint8_t kRegionType = 4;

std::optional<std::uintptr_t> PebAddressOf(HANDLE process) {
    PROCESS_BASIC_INFORMATION basic{};
    if (::NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) {
        return std::nullopt;
    }
    return reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress);
}

bool ReadRemote(HANDLE process, std::uintptr_t address, void* buffer, std::size_t size) {
    SIZE_T read = 0;
    return ::ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), buffer, size, &read) && read == size;
}

std::optional<unsigned long> GdiHandleTableCount(HANDLE process, DWORD processId) {
    const auto peb = PebAddressOf(process);
    std::uint64_t table = 0;
    if (!peb || !ReadRemote(process, *peb + kPebGdiSharedHandleTable, &table, sizeof(table)) || table == 0) {
        return std::nullopt;
    }
    std::vector<GdiHandleEntry> entries(kGdiTableEntries);
    if (!ReadRemote(process, static_cast<std::uintptr_t>(table), entries.data(),
                    entries.size() * sizeof(GdiHandleEntry))) {
        return std::nullopt;
    }
    // A table shared between processes names each entry's owner; a table of
    // the process's own (Wine) leaves the owner field to the process.
    const auto owner = static_cast<std::uint16_t>(processId & 0xFFFF);
    unsigned long used = 0;
    unsigned long owned = 0;
    for (const GdiHandleEntry& entry : entries) {
        if (entry.type != 0 && entry.type != kRegionType) {
            ++used;
            owned += entry.processId == owner ? 1 : 0;
        }
    }
    return owned != 0 ? owned : used;
}

struct WindowCount {
    DWORD processId;
    unsigned long count;
};

BOOL CALLBACK CountChild(HWND /*hwnd*/, LPARAM param) {
    ++reinterpret_cast<WindowCount*>(param)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowCount*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId) {
        ++search->count;
        ::EnumChildWindows(hwnd, CountChild, param);
    }
    return TRUE;
}

}  // namespace

std::optional<unsigned long> GdiObjectCount(HANDLE process, DWORD processId) {
    const DWORD reported = ::GetGuiResources(process, GR_GDIOBJECTS);
    if (reported != 0) {
        return reported;
    }
    return GdiHandleTableCount(process, processId);
}

std::optional<unsigned long> UserObjectCount(HANDLE process, DWORD processId) {
    const DWORD reported = ::GetGuiResources(process, GR_USEROBJECTS);
    if (reported != 0) {
        return reported;
    }
    // Every window of the process, top-level (tooltips included) and child.
    WindowCount search{processId, 0};
    ::EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.count == 0) {
        return std::nullopt;
    }
    return search.count;
}

}  // namespace kestrava::e2e
