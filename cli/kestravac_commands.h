// kestravac's commands carried out on this machine through the update core
// the window uses: the same policy write, service switch and status rule.
#pragma once

#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "update/change/apply_sequence.h"
#include "update/policy/registry_writer.h"

namespace kestrava::cli {

// Text collected for one of the program's two outputs. The program prints
// it when the command is done; no iostreams, which would bring the whole
// locale machinery into the executable.
struct TextOut {
    std::string text;
    TextOut& operator<<(std::string_view part) {
        text.append(part);
        return *this;
    }
};

// The warning that a change's event did not reach the event log, and why;
// nothing when it did. The exit code stays the change's own.
void ReportNotLogged(const StepResult& eventLog, TextOut& err);

// Runs a parsed command. Results go to out, messages to err; returns the
// exit code.
int RunCommand(const Command& command, TextOut& out, TextOut& err, RegistryWriter& writer);

// The whole program: parses argv (argv[0] is the program), prints the
// usage for help or bad usage, runs the command.
int KestravacMain(int argc, const char* const* argv, TextOut& out, TextOut& err,
                  RegistryWriter& writer);

}  // namespace kestrava::cli
