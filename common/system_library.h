// Loading DLLs without planting: the program runs elevated and is started
// from wherever it was downloaded to, so a DLL of a known name placed beside
// it must never be loaded. The import tables name only the system's Known
// DLLs (and comctl32, which the manifest redirects to the side-by-side copy);
// every other DLL comes through LoadSystemLibrary, from the system folder.
#pragma once

#include <windows.h>

#include "common/win32_handles.h"

namespace kestrava {

// Called first thing at start-up: takes the program's folder and the current
// folder out of the search for DLLs that the system (or a system DLL) loads
// later by bare name. Where SetDefaultDllDirectories exists (Windows 8 and
// later, Vista and 7 with KB2533623) the search is the system folder only;
// elsewhere the current folder is taken out with SetDllDirectoryW(L"").
// Returns whether the search is restricted to the system folder.
bool RestrictDllSearchToSystemFolder();

// Loads a DLL by file name from the system folder only: with
// LOAD_LIBRARY_SEARCH_SYSTEM32 where the system offers it, else by the full
// path in the system folder. Returns null on failure (last error set).
HMODULE LoadSystemLibrary(const wchar_t* fileName);

}  // namespace kestrava
