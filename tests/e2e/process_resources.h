// What a running process holds, read from outside: its kernel handles and,
// for a windowed program, its GDI and USER objects, as the system reports
// them (GetProcessHandleCount, GetGuiResources), and the windows it owns.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace kestrava::e2e {

struct ProcessResources {
    std::optional<DWORD> handles;      // GetProcessHandleCount
    std::optional<DWORD> gdiObjects;   // GetGuiResources(GR_GDIOBJECTS)
    std::optional<DWORD> userObjects;  // GetGuiResources(GR_USEROBJECTS)
    std::optional<DWORD> kernelHandles;    // entries of the system's handle list
    std::optional<DWORD> gdiTableEntries;  // entries in use in its GDI handle table
    DWORD windows = 0;                     // top-level windows and all their children
};
std::ostream& operator<<(std::ostream& out, const ProcessResources& resources);

// process: a handle with PROCESS_QUERY_INFORMATION; processId: its id.
ProcessResources ReadProcessResources(HANDLE process, DWORD processId);

// One count each, for telling a leak from a steady state: what the system
// reports, and where it reports nothing (Wine) the GDI table's entries less
// regions, which the window system makes and frees of its own accord, and
// the windows of the process (tooltips included) for USER objects.
std::optional<DWORD> GdiObjectCount(HANDLE process);
std::optional<DWORD> UserObjectCount(HANDLE process, DWORD processId);

// The entries of the process's GDI table by kind (type code to count), where
// the table can be read (Wine): which objects grew, when the count did.
std::optional<std::map<unsigned, DWORD>> GdiObjectsByKind(HANDLE process);
std::string GdiKindName(unsigned kind);

// The blocks in use in all heaps of the calling process (HeapWalk). Catches
// what the handle counts cannot: memory, and service manager handles, which
// are not kernel handles but client-side RPC state.
std::optional<DWORD> CountOwnHeapBlocks();

}  // namespace kestrava::e2e
