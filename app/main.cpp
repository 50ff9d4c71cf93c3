#include <windows.h>

#include "app/morvane_app.h"
#include "common/system_library.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
    // Before anything can load a DLL by name: the program runs elevated from
    // wherever it was saved, and its folder is no place to take DLLs from.
    kestrava::RestrictDllSearchToSystemFolder();
    return theApp.Run(instance);
}
