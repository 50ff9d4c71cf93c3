// kestravac.exe: the console twin of Kestrava.exe, for scripts and fleets.
#include <iostream>

#include "cli/kestravac_commands.h"
#include "framework/system_library.h"

int main(int argc, char** argv) {
    // Before anything can load a DLL by name: run elevated from a download
    // folder, the program's own folder is no place to take DLLs from.
    kestrava::RestrictDllSearchToSystemFolder();
    kestrava::SystemRegistryWriter writer;
    const int exitCode = kestrava::cli::KestravacMain(argc, argv, std::cout, std::cerr, writer);
    std::cout.flush();
    return exitCode;
}
