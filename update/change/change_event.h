// The event one change leaves in the Application log, as values: its ID
// and type by outcome, and its insertion strings (the IDs and fields are
// update/eventlog/event_ids.h). Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "update/change/apply_sequence.h"
#include "update/controls/control_writes.h"
#include "update/eventlog/event_ids.h"
#include "update/policy/auto_update_policy.h"

namespace kestrava {

// The event source's key under HKEY_LOCAL_MACHINE.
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
// The same, but a service put back by Kestrava Guard (KeepServiceDisabled,
// applied) has an event of its own.
ChangeEventKind ChangeEventKindOf(ChangeKind kind, ChangeOutcome outcome);

inline constexpr ChangeEventKind kGuardPutBackEvent = {kMsgGuardPutBack, kEventTypeInformation};
inline constexpr ChangeEventKind kGuardBackOffEvent = {kMsgGuardBackingOff, kEventTypeWarning};
// Kestrava Guard stopped on its own: its file or folder can be changed by
// another account, or a step of its own failed.
inline constexpr ChangeEventKind kGuardLocationRefusedEvent = {kMsgGuardLocationRefused, kEventTypeError};
inline constexpr ChangeEventKind kGuardFailedEvent = {kMsgGuardFailed, kEventTypeError};

struct ChangeEventStrings {
    std::array<std::string, kChangeEventFieldCount> fields;  // %3 to %15, in ChangeEventField order
    std::uint32_t dwError = 0;  // the error of %15; 0 when no step failed ("-")

    std::string& operator[](ChangeEventField field) { return fields[static_cast<std::size_t>(field)]; }
    const std::string& operator[](ChangeEventField field) const { return fields[static_cast<std::size_t>(field)]; }
    std::string& operator[](BackOffEventField field) { return fields[static_cast<std::size_t>(field)]; }
    const std::string& operator[](BackOffEventField field) const { return fields[static_cast<std::size_t>(field)]; }
};

// What was asked (action, update behaviour, restart choice), the values
// and start type before and after, and the step that failed with its error.
ChangeEventStrings MakeChangeEventStrings(ChangeKind kind, const AutoUpdatePolicy& asked, const ChangeResult& result);

// A change of the bounded controls: %3 what was asked ("pause 35 days";
// several requests made together: "pause 10 days; unpin"),
// %4 and %5 the controls' values before and after ("PauseFeatureUpdatesStartTime
// 2026-12-18, ..., TargetReleaseVersionInfo absent"), %6 to %13 the
// Automatic Updates values and start type as for any change, %14 and %15
// the failed step ("policy") and its error.
ChangeEventStrings MakeControlsEventStrings(const std::vector<ControlsRequest>& asked, const ChangeResult& result);

// What the guard's back-off warning reports (BackOffEventField).
struct GuardBackOff {
    std::size_t tries = 0;
    std::size_t busyTries = 0;
    std::uint64_t periodSeconds = 0;
    std::uint64_t standDownSeconds = 0;
    std::string retryAt;  // a wall-clock time
    std::string owner;    // a sentence
};

ChangeEventStrings MakeGuardBackOffEventStrings(const StatusReport& machine, const GuardBackOff& backOff);

// "12 seconds", "1 hour 30 minutes", "2 days": at most its two largest units.
std::string DurationText(std::uint64_t seconds);

// Kestrava Guard's stop on its own: %3 the guard's action, %14 what it found
// or the step that failed, %15 that step's error (dwError, 0 for none); the
// machine as read now both before and after (it changed nothing).
ChangeEventStrings MakeGuardStopEventStrings(const StatusReport& machine, const std::string& failedStep,
                                             std::uint32_t dwError);

}  // namespace kestrava
