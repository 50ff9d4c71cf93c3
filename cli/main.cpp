// kestravac.exe: the console twin of Kestrava.exe, for scripts and fleets.
#include <cstddef>
#include <cstdio>

#include "cli/kestravac_commands.h"
#include "common/system_library.h"

int main(int argc, char** argv) {
    // Before anything can load a DLL by name: run elevated from a download
    // folder, the program's own folder is no place to take DLLs from.
    kestrava::RestrictDllSearchToSystemFolder();
    // Each stream's text goes out in one write (a status is a few KiB at
    // most). Unbuffered, as the C runtime leaves a stream that is a console
    // or the null device, it is written a character at a time: measured
    // under Wine, the 750 characters of a status took 30 to 150 ms so.
    constexpr std::size_t kStreamBuffer = 64 * 1024;
    std::setvbuf(stdout, nullptr, _IOFBF, kStreamBuffer);
    std::setvbuf(stderr, nullptr, _IOFBF, kStreamBuffer);
    kestrava::SystemRegistryWriter writer;
    kestrava::cli::TextOut out;
    kestrava::cli::TextOut err;
    const int exitCode = kestrava::cli::KestravacMain(argc, argv, out, err, writer);
    std::fwrite(err.text.data(), 1, err.text.size(), stderr);
    std::fflush(stderr);
    std::fwrite(out.text.data(), 1, out.text.size(), stdout);
    std::fflush(stdout);
    return exitCode;
}
