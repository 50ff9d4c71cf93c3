// Kestrava's events as the Application log holds them: the source they are
// written under, their message IDs and their insertion strings, field by
// field. The writer of a change's event and the readers of the log both
// take them from here. The messages themselves are in res/kestrava_events.mc;
// the IDs here are theirs, severity bits included (Event Viewer shows the
// low 16 bits). Portable: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrava {

// The event source.
inline constexpr char kEventSourceName[] = "Kestrava";

// The events' message IDs (Event Viewer shows 1000 to 1016): one per
// outcome of a change, then Kestrava Guard's, then one per outcome of a
// change of the bounded controls. Never renumber one; a new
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
inline constexpr std::uint32_t kMsgGuardLocationRefused = 0xC00003F1;
inline constexpr std::uint32_t kMsgGuardFailed = 0xC00003F2;
// A change of the bounded controls (pause, deferral, drivers, release
// pin), one per outcome.
inline constexpr std::uint32_t kMsgControlsApplied = 0x400003F3;
inline constexpr std::uint32_t kMsgControlsUnchanged = 0x400003F4;
inline constexpr std::uint32_t kMsgControlsRefused = 0xC00003F5;
inline constexpr std::uint32_t kMsgControlsNotPutBack = 0xC00003F6;
inline constexpr std::uint32_t kMsgControlsBusy = 0x800003F7;
inline constexpr std::uint32_t kMsgControlsOtherSourceDiffers = 0x800003F8;
// All of them, for the tests of the message table and for whoever reads
// Kestrava's events.
inline constexpr std::array<std::uint32_t, 17> kChangeEventMessageIds = {
    kMsgChangeApplied,      kMsgChangeUnchanged,      kMsgChangeRefused,           kMsgChangeServiceNotSwitched,
    kMsgChangeNotPutBack,   kMsgChangeBusy,           kMsgChangeOtherSourceDiffers, kMsgGuardPutBack,
    kMsgGuardBackingOff,    kMsgGuardLocationRefused, kMsgGuardFailed,             kMsgControlsApplied,
    kMsgControlsUnchanged,  kMsgControlsRefused,      kMsgControlsNotPutBack,      kMsgControlsBusy,
    kMsgControlsOtherSourceDiffers};

// The events of a change of the controls: their Behaviour and Restart
// fields (%4 and %5) hold the controls' values before and after.
inline constexpr std::array<std::uint32_t, 6> kControlsEventMessageIds = {
    kMsgControlsApplied,    kMsgControlsUnchanged, kMsgControlsRefused,
    kMsgControlsNotPutBack, kMsgControlsBusy,      kMsgControlsOtherSourceDiffers};

// The events of ours a history of changes shows: each that records a change
// (the guard's back-off warning and its stops record none).
inline constexpr std::array<std::uint32_t, 14> kHistoryEventMessageIds = {
    kMsgChangeApplied,      kMsgChangeUnchanged,   kMsgChangeRefused,           kMsgChangeServiceNotSwitched,
    kMsgChangeNotPutBack,   kMsgChangeBusy,        kMsgChangeOtherSourceDiffers, kMsgGuardPutBack,
    kMsgControlsApplied,    kMsgControlsUnchanged, kMsgControlsRefused,         kMsgControlsNotPutBack,
    kMsgControlsBusy,       kMsgControlsOtherSourceDiffers};

// The number Event Viewer shows for a message ID: its low 16 bits.
constexpr std::uint16_t EventViewerId(std::uint32_t dwMessageId) {
    return static_cast<std::uint16_t>(dwMessageId & 0xFFFF);
}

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

}  // namespace kestrava
