// kestravac's command line: any arguments, as a script or a person may type
// them. The input's zero bytes separate the arguments; an argument made of
// the single byte 0xFF stands for a null entry, and the first byte may ask
// for a null argv. Properties: a parse either succeeds without an error or
// fails with one line of printable ASCII.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool nullArgv = (data[0] & 0x80) != 0;
    std::vector<std::string> arguments{"kestravac.exe"};
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);
    if (arguments.size() > 64) {
        arguments.resize(64);
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument == "\xFF" ? nullptr : argument.c_str());
    }
    // argc as main() is given it, or fewer when the first byte says so.
    const int argc = static_cast<int>(argv.size()) - (data[0] & 0x03) % static_cast<int>(argv.size());
    argv.push_back(nullptr);

    const kestrava::cli::ParsedCommandLine parsed =
        kestrava::cli::ParseCommandLine(argc, nullArgv ? nullptr : argv.data());
    FUZZ_CHECK(parsed.bOk == parsed.error.empty());
    for (const char c : parsed.error) {
        FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
    }
    if (parsed.bOk) {
        const int index = kestrava::cli::OptionIndexOf(parsed.command.behaviour);
        FUZZ_CHECK(index >= 0 && index <= 2);
    }
    return 0;
}
