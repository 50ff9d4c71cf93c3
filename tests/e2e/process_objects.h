// How many GDI and USER objects another process holds, to tell a leak per
// paint from a steady state.
//
// GetGuiResources answers on Windows; Wine 8 has it as a stub that answers 0
// for every process. There the counts come from what the system keeps for
// the process itself: the GDI handle table that its process environment block
// points to (the same table on Windows), less its region objects, which Wine
// makes and frees of its own accord; and the windows of its threads for USER
// objects.
#pragma once

#include <windows.h>

#include <optional>

namespace kestrava::e2e {

// Nothing when the count cannot be read.
std::optional<unsigned long> GdiObjectCount(HANDLE process, DWORD processId);
std::optional<unsigned long> UserObjectCount(HANDLE process, DWORD processId);

}  // namespace kestrava::e2e
