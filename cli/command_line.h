// The command line of kestravac: commands, options, the usage text.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "update/controls/control_writes.h"
#include "update/eventlog/change_history.h"

namespace kestrava::cli {

enum class CommandKind : std::uint8_t {
    Help, Status, Enable, Disable, Defaults, Check, History,
    // The bounded controls: command.controls says what each writes.
    Pause, Resume, Defer, Drivers, Pin, Unpin,
};

// The window's update-behaviour choices, in the order of its combo box.
enum class UpdateBehaviour : std::uint8_t { Notify, Download, Install };

// How long a change waits for another one to finish, unless --wait says.
inline constexpr std::uint32_t kDefaultWaitSeconds = 30;
inline constexpr std::uint32_t kMaxWaitSeconds = 86400;

struct Command {
    CommandKind kind = CommandKind::Help;
    bool bJson = false;                                   // status, history: --json
    std::uint32_t nDays = kDefaultHistoryDays;            // history --days (1 to kMaxHistoryDays)
    UpdateBehaviour behaviour = UpdateBehaviour::Download;  // enable --behaviour
    bool bAllowRestart = false;                           // enable --allow-restart
    bool bExpectEnabled = false;                          // check --expect
    std::uint32_t nWaitSeconds = kDefaultWaitSeconds;     // every change: --wait
    ControlsRequest controls;                             // pause, resume, defer, drivers, pin, unpin
};

struct ParsedCommandLine {
    bool bOk = false;
    Command command;    // when bOk
    std::string error;  // when not: one line, plain ASCII, without the usage
};

// argv as main() receives it: argv[0] is the program and is not looked at.
// Any argc and argv are safe, including a null argv or null entries (which
// count as bad usage).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// Whether the command changes the machine (and so takes --wait).
bool IsChange(CommandKind kind);
// Whether it is one of the bounded controls' commands.
bool IsControlsCommand(CommandKind kind);

// The combo box index of a behaviour (0..2): AUOptions 2..4.
int OptionIndexOf(UpdateBehaviour behaviour);

extern const char kUsage[];

}  // namespace kestrava::cli
