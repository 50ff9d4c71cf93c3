// One typed look-up of a function that a DLL exports, for the functions the
// programs take at run time instead of importing them.
#pragma once

#include <windows.h>

namespace kestrava {

// Sets `function` to the export `name` of `module`, or to null when the DLL
// has no such export.
template <typename Function>
void BindProcAddress(HMODULE module, const char* name, Function& function) {
    // GetProcAddress hands out an untyped FARPROC; the detour through void*
    // keeps the compiler's function-cast warning quiet.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace kestrava
