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
// The same, but a service put back by Kestrava Guard (KeepServiceDisabled,
// applied) has an event of its own.
ChangeEventKind ChangeEventKindOf(ChangeKind kind, ChangeOutcome outcome);

// The events' message IDs (Event Viewer shows 1000 to 1008): one per
// outcome of a change, then Kestrava Guard's. Never renumber one; a new
// event gets the next ID.
inline constexpr std::uint32_t kMsgChangeApplied = 0x400003E8;
inline constexpr std::uint32_t kMsgChangeUnchanged = 0x400003E9;
inline constexpr std::uint32_t kMsgChangeRefused = 0xC00003EA;
inline constexpr std::uint32_t kMsgChangeServiceNotSwitched = 0x800003EB;
inline constexpr std::uint32_t kMsgChangeNotPutBack = 0xC00003EC;
inline constexpr std::uint32_t kMsgChangeBusy = 0x800003ED;
inline constexpr std::uint32_t kMsgChangeOtherSourceDiffers = 0x800003EE;
inline constexpr std::uint32_t kMsgGuardPutBack = 0x400003EF;
inline constexpr std::uint32_t kMsgGuardBackingOff = 0x800003F0;
// All of them, for the tests of the message table and for whoever reads
// Kestrava's events.
inline constexpr std::array<std::uint32_t, 9> kChangeEventMessageIds = {
    kMsgChangeApplied,    kMsgChangeUnchanged, kMsgChangeRefused,           kMsgChangeServiceNotSwitched,
    kMsgChangeNotPutBack, kMsgChangeBusy,      kMsgChangeOtherSourceDiffers, kMsgGuardPutBack,
    kMsgGuardBackingOff};
inline constexpr ChangeEventKind kGuardPutBackEvent = {kMsgGuardPutBack, kEventTypeInformation};
inline constexpr ChangeEventKind kGuardBackOffEvent = {kMsgGuardBackingOff, kEventTypeWarning};

// The events of ours a history of changes shows, by their low 16 bits (the
// number Event Viewer shows): the change events above, and each later event
// that records a change, one line each.
inline constexpr std::uint16_t kHistoryEventIds[] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006,
    1007,  // Kestrava Guard put the service back
};

// The insertion strings: %1 the program and its version, %2 the account
// and %16 the text of the error in %15 come from the system; the rest, the
// fields, from the change.
inline constexpr std::size_t kChangeEventStringCount = 16;

// The fields, %3 to %15 in this order.
enum class ChangeEventField : std::uint8_t {
    Action,  // %3
    Behaviour,
    Restart,
    NoAutoUpdateBefore,  // %6
    AUOptionsBefore,
    NoAutoRebootBefore,
    StartTypeBefore,
    NoAutoUpdateAfter,  // %10
    AUOptionsAfter,
    NoAutoRebootAfter,
    StartTypeAfter,
    FailedStep,  // %14
    ErrorCode,   // %15
};
inline constexpr std::size_t kChangeEventFieldCount = 13;

// The number of a field's insertion string: 3 for Action.
constexpr std::size_t InsertionNumber(ChangeEventField field) {
    return static_cast<std::size_t>(field) + 3;
}

static_assert(InsertionNumber(ChangeEventField::ErrorCode) == 15 &&
              static_cast<std::size_t>(ChangeEventField::ErrorCode) + 1 == kChangeEventFieldCount);

// Kestrava Guard's back-off warning carries the same sixteen strings, but
// %4, %5 and %10 to %13 hold what it saw of the revert loop: the fields of
// that event, %3 to %15 in this order.
enum class BackOffEventField : std::uint8_t {
    Action,          // %3: kGuardActionText
    Tries,           // %4: the tries within the day that made the loop
    RetryAt,         // %5: when it tries again, "2026-12-17 03:00:00 UTC"
    NoAutoUpdate,    // %6 to %9: the machine as read at the stand-down
    AUOptions,
    NoAutoReboot,
    StartType,
    PeriodSeen,      // %10: the mean time between reverts, "1 hour 30 minutes"
    BusyTries,       // %11: of the tries, those refused as busy
    StandDownLength, // %12: "1 day", "2 days"
    Owner,           // %13: the policy source that sets other values, or that none was found
    FailedStep,      // %14: "-"
    ErrorCode,       // %15: "-"
};

static_assert(static_cast<std::size_t>(BackOffEventField::ErrorCode) + 1 == kChangeEventFieldCount);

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

}  // namespace kestrava
