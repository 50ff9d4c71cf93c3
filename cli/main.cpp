// kestravac.exe: the console twin of Kestrava.exe, for scripts and fleets.
#include <iostream>

#include "cli/kestravac_commands.h"

int main(int argc, char** argv) {
    kestrava::SystemRegistryWriter writer;
    const int exitCode = kestrava::cli::KestravacMain(argc, argv, std::cout, std::cerr, writer);
    std::cout.flush();
    return exitCode;
}
