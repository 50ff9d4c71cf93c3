// kestravac.exe: the console twin of Kestrava.exe, for scripts and fleets.
#include <cstdio>

#include "cli/kestravac_commands.h"
#include "common/system_library.h"

int main(int argc, char** argv) {
    // Before anything can load a DLL by name: run elevated from a download
    // folder, the program's own folder is no place to take DLLs from.
    kestrava::RestrictDllSearchToSystemFolder();
    kestrava::SystemRegistryWriter writer;
    kestrava::cli::TextOut out;
    kestrava::cli::TextOut err;
    const int exitCode = kestrava::cli::KestravacMain(argc, argv, out, err, writer);
    std::fwrite(err.text.data(), 1, err.text.size(), stderr);
    std::fwrite(out.text.data(), 1, out.text.size(), stdout);
    std::fflush(stdout);
    return exitCode;
}
