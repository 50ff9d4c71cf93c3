// The event one change leaves in the Application log, as values: its ID
// and type by outcome, and its insertion strings. The messages themselves
// are in res/kestrava_events.mc; the IDs here are theirs, severity bits
// included (Event Viewer shows the low 16 bits). Portable: no Windows
// header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "update/change/apply_sequence.h"
#include "update/policy/auto_update_policy.h"

namespace kestrava {

// The event source, and its key under HKEY_LOCAL_MACHINE.
inline constexpr char kEventSourceName[] = "Kestrava";
inline constexpr char kEventSourceKeyPath[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Kestrava";
// TypesSupported: error, warning and information.
inline constexpr std::uint32_t kEventTypesSupported = 7;

// Event log entry types (winnt.h numbers).
inline constexpr std::uint16_t kEventTypeError = 1;
inline constexpr std::uint16_t kEventTypeWarning = 2;
inline constexpr std::uint16_t kEventTypeInformation = 4;

// Not an event: the message by which a program recognises a message file
// of its own, and its text.
inline constexpr std::uint32_t kMessageFileSignatureId = 0x1;
inline constexpr char kMessageFileSignature[] = "Kestrava event messages";

struct ChangeEventKind {
    std::uint32_t dwMessageId;  // what ReportEvent and FormatMessage take
    std::uint16_t wType;
};

// One event per outcome.
ChangeEventKind ChangeEventKindOf(ChangeOutcome outcome);

// Every change event's message IDs, for the tests of the message table.
inline constexpr std::array<std::uint32_t, 7> kChangeEventMessageIds = {
    0x400003E8, 0x400003E9, 0xC00003EA, 0x800003EB, 0xC00003EC, 0x800003ED, 0x800003EE};

// The events of ours a history of changes shows, by their low 16 bits (the
// number Event Viewer shows): the change events above, and each later event
// that records a change, one line each.
inline constexpr std::uint16_t kHistoryEventIds[] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006,
};

// The insertion strings: %1 the program and its version, %2 the account
// and %16 the text of the error in %15 come from the system; the rest from
// the change.
inline constexpr std::size_t kChangeEventStringCount = 16;
struct ChangeEventStrings {
    std::array<std::string, 13> fields;  // %3 to %15
    std::uint32_t dwError = 0;           // the error of %15; 0 when no step failed ("-")
};

// What was asked (action, update behaviour, restart choice), the values
// and start type before and after, and the step that failed with its error.
ChangeEventStrings MakeChangeEventStrings(ChangeKind kind, const AutoUpdatePolicy& asked, const ChangeResult& result);

}  // namespace kestrava
