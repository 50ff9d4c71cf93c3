// kestravac's commands carried out on this machine through the update core
// the window uses: the same policy write, service switch and status rule.
#pragma once

#include <ostream>

#include "cli/command_line.h"
#include "update/registry_writer.h"

namespace kestrava::cli {

// Runs a parsed command. Results go to out, messages to err; returns the
// exit code.
int RunCommand(const Command& command, std::ostream& out, std::ostream& err, RegistryWriter& writer);

// The whole program: parses argv (argv[0] is the program), prints the
// usage for help or bad usage, runs the command.
int KestravacMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  RegistryWriter& writer);

}  // namespace kestrava::cli
