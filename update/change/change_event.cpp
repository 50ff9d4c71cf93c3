/*
 * Turns a finished change, or a report from Kestrava Guard, into an event: the outcome and kind
 * choose the message ID and type, and the results and machine reads become its insertion strings.
 * The strings sit in one array that two enums index, so the same slot can mean one thing in a
 * change event and another in a back-off event. The small text helpers render one stored value,
 * start type or set of controls, and PutMachine places a whole reading. The controls event is
 * built on top of the general one, which has to run first. Nothing is written to the log here.
 */
#include "update/change/change_event.h"

#include "common/floor_divide.h"
#include "common/text_append.h"
#include "update/guard/guard_rule.h"

namespace kestrava {

namespace {

// Stands in a slot that has nothing to report, so that the slot is not left as an empty string.
constexpr char kNone[] = "-";

// A machine read that never happened (the change was busy, or the lock
// could not be had) is left as constructed: unreadable, with no error.
bool WasRead(const StatusReport& report) {
    // Both halves of the test matter: a read that was tried and failed with, say, error 5 is still
    // a read, and the event then shows "unreadable (error 5)" instead of "not read".
    return !(report.service.presence == ServicePresence::Unreadable && report.service.dwError == 0);
}

std::string ValueText(const StoredValue& value) {
    if (!value.bPresent) {
        return "absent";
    }
    if (const std::optional<std::uint32_t> number = StoredDword(value)) {
        return DecimalText(*number);
    }
    // Present but without a number, so the type is named to tell it apart from an absent value.
    return RegistryTypeText(value.dwType) + " (not a number)";
}

std::string StartText(const ServiceFacts& service) {
    switch (service.presence) {
    case ServicePresence::Missing:
        return "service missing";
    case ServicePresence::Unreadable:
        return "unreadable (error " + DecimalText(service.dwError) + ")";
    case ServicePresence::Present:
        break;
    }
    // The service exists, but its start type is not known; this must come before the dereference
    // below.
    if (!service.startType) {
        return "unknown";
    }
    const char* name = StartTypeName(*service.startType);
    // A start type without a name is shown as its number, so the event still tells what was
    // stored.
    return name != nullptr ? name : DecimalText(*service.startType);
}

// Where one reading of the machine goes: %6 to %9 before, %10 to %13 after.
struct MachineFields {
    ChangeEventField noAutoUpdate;
    ChangeEventField auOptions;
    ChangeEventField noAutoReboot;
    ChangeEventField startType;
};
constexpr MachineFields kBefore = {ChangeEventField::NoAutoUpdateBefore, ChangeEventField::AUOptionsBefore,
                                   ChangeEventField::NoAutoRebootBefore, ChangeEventField::StartTypeBefore};
constexpr MachineFields kAfter = {ChangeEventField::NoAutoUpdateAfter, ChangeEventField::AUOptionsAfter,
                                  ChangeEventField::NoAutoRebootAfter, ChangeEventField::StartTypeAfter};

void PutMachine(const StatusReport& report, bool bRead, const MachineFields& at, ChangeEventStrings& strings) {
    constexpr char kNotRead[] = "not read";
    const PolicyFacts& policy = report.policy;
    // All four slots are written whether or not the machine was read, so a skipped read shows as
    // such and not as absent values, which would be a statement about the machine.
    strings[at.noAutoUpdate] = bRead ? ValueText(policy.Value(PolicyValue::NoAutoUpdate)) : kNotRead;
    strings[at.auOptions] = bRead ? ValueText(policy.Value(PolicyValue::AUOptions)) : kNotRead;
    strings[at.noAutoReboot] = bRead ? ValueText(policy.Value(PolicyValue::NoAutoReboot)) : kNotRead;
    strings[at.startType] = bRead ? StartText(report.service) : kNotRead;
}

const char* BehaviourText(std::uint32_t dwOptions) {
    switch (dwOptions) {
    case 2: return "notify before downloading (AUOptions 2)";
    case 3: return "download, notify before installing (AUOptions 3)";
    case 4: return "download and install (AUOptions 4)";
    default: return "AUOptions not set";
    }
}

// "PauseFeatureUpdatesStartTime 2026-12-18, ..., TargetReleaseVersionInfo
// absent": a REG_SZ as its text, a REG_DWORD as its number.
std::string ControlsText(const StatusReport& report, bool bRead) {
    if (!bRead) {
        return "not read";
    }
    std::string text;
    for (std::size_t i = 0; i < kControlValueCount; ++i) {
        const StoredValue& value = report.controls.values[i];
        AppendParts(text, i == 0 ? "" : ", ", kControlValueNames[i], " ");
        // Text is tried first; whatever is not such a string goes to ValueText, which covers
        // numbers, absent values and other types.
        if (const std::optional<std::string> ascii = StoredAsciiString(value)) {
            text += *ascii;
        } else {
            text += ValueText(value);
        }
    }
    return text;
}

}  // namespace

ChangeEventKind ChangeEventKindOf(ChangeOutcome outcome) {
    switch (outcome) {
    case ChangeOutcome::Applied: return {kMsgChangeApplied, kEventTypeInformation};
    case ChangeOutcome::Unchanged: return {kMsgChangeUnchanged, kEventTypeInformation};
    case ChangeOutcome::Refused: return {kMsgChangeRefused, kEventTypeError};
    case ChangeOutcome::PolicyAppliedServiceNotSwitched: return {kMsgChangeServiceNotSwitched, kEventTypeWarning};
    case ChangeOutcome::FailedNotPutBack: return {kMsgChangeNotPutBack, kEventTypeError};
    case ChangeOutcome::Busy: return {kMsgChangeBusy, kEventTypeWarning};
    case ChangeOutcome::AppliedOtherSourceDiffers: return {kMsgChangeOtherSourceDiffers, kEventTypeWarning};
    }
    // Reached only by a value outside the enum, which is logged as an error and not as a success.
    return {kMsgChangeRefused, kEventTypeError};
}

ChangeEventKind ChangeEventKindOf(ChangeKind kind, ChangeOutcome outcome) {
    // Only a put-back that took effect has its own event; the guard's other outcomes fall through
    // to the general mapping at the end.
    if (kind == ChangeKind::KeepServiceDisabled && outcome == ChangeOutcome::Applied) {
        return kGuardPutBackEvent;
    }
    if (kind == ChangeKind::Controls) {
        switch (outcome) {
        case ChangeOutcome::Applied: return {kMsgControlsApplied, kEventTypeInformation};
        case ChangeOutcome::Unchanged: return {kMsgControlsUnchanged, kEventTypeInformation};
        case ChangeOutcome::Busy: return {kMsgControlsBusy, kEventTypeWarning};
        case ChangeOutcome::AppliedOtherSourceDiffers: return {kMsgControlsOtherSourceDiffers, kEventTypeWarning};
        case ChangeOutcome::FailedNotPutBack:
        case ChangeOutcome::PolicyAppliedServiceNotSwitched:  // a change of the controls leaves the service alone
            return {kMsgControlsNotPutBack, kEventTypeError};
        // Leaves the switch for the return below, which also serves a value outside the enum.
        case ChangeOutcome::Refused: break;
        }
        return {kMsgControlsRefused, kEventTypeError};
    }
    return ChangeEventKindOf(outcome);
}

ChangeEventStrings MakeGuardBackOffEventStrings(const StatusReport& machine, const GuardBackOff& backOff) {
    ChangeEventStrings strings;
    strings[BackOffEventField::Action] = kGuardActionText;
    strings[BackOffEventField::Tries] = DecimalText(backOff.tries);
    strings[BackOffEventField::RetryAt] = backOff.retryAt;
    // A back-off has a single reading, which goes into the slots that hold the before-read in a
    // change event.
    constexpr MachineFields kNow = {ChangeEventField::NoAutoUpdateBefore, ChangeEventField::AUOptionsBefore,
                                    ChangeEventField::NoAutoRebootBefore, ChangeEventField::StartTypeBefore};
    // PutMachine writes by ChangeEventField while this event is laid out by BackOffEventField, so
    // the two must agree on these slots. Only the first and last of the four are checked; the two
    // between them rely on both enums keeping the same order.
    static_assert(static_cast<std::size_t>(kNow.noAutoUpdate) ==
                      static_cast<std::size_t>(BackOffEventField::NoAutoUpdate) &&
                  static_cast<std::size_t>(kNow.startType) == static_cast<std::size_t>(BackOffEventField::StartType));
    PutMachine(machine, true, kNow, strings);
    strings[BackOffEventField::PeriodSeen] = DurationText(backOff.periodSeconds);
    strings[BackOffEventField::BusyTries] = DecimalText(backOff.busyTries);
    strings[BackOffEventField::StandDownLength] = DurationText(backOff.standDownSeconds);
    strings[BackOffEventField::Owner] = backOff.owner;
    strings[BackOffEventField::FailedStep] = kNone;
    strings[BackOffEventField::ErrorCode] = kNone;
    return strings;
}

ChangeEventStrings MakeGuardStopEventStrings(const StatusReport& machine, const std::string& failedStep,
                                             std::uint32_t dwError) {
    ChangeEventStrings strings;
    strings[ChangeEventField::Action] = kGuardActionText;
    strings[ChangeEventField::Behaviour] = kNone;
    strings[ChangeEventField::Restart] = kNone;
    PutMachine(machine, true, kBefore, strings);
    // The same reading fills both sides, so the event shows no difference between before and
    // after.
    PutMachine(machine, true, kAfter, strings);
    strings[ChangeEventField::FailedStep] = failedStep;
    strings.dwError = dwError;
    strings[ChangeEventField::ErrorCode] = dwError != 0 ? DecimalText(dwError) : kNone;
    return strings;
}

// Works from the largest unit down, carrying the remainder on, and drops what is left after two
// units without rounding. 5400 has no days, gives 1 hour with 1800 left, then 30 minutes: "1 hour
// 30 minutes". 7199 gives "1 hour 59 minutes", and its last 59 seconds are lost.
std::string DurationText(std::uint64_t seconds) {
    struct Unit {
        std::uint32_t seconds;
        const char* one;
        const char* many;
    };
    constexpr Unit kUnits[] = {
        {24 * 60 * 60, "day", "days"}, {60 * 60, "hour", "hours"}, {60, "minute", "minutes"}, {1, "second", "seconds"}};
    std::string text;
    std::int64_t left = static_cast<std::int64_t>(seconds);
    int parts = 0;
    for (const Unit& unit : kUnits) {
        const FloorQuotient split = FloorDivide(left, unit.seconds);
        left = split.remainder;
        // Zero units are passed over, except seconds when nothing has been written yet, so 0 gives
        // "0 seconds" and not an empty text. Once a unit is written, a zero in the next one ends
        // the text: 86405 gives "1 day".
        if (split.quotient == 0 && !(unit.seconds == 1 && parts == 0)) {
            if (parts > 0) {
                break;  // "1 day 5 seconds" would read as more precise than it is
            }
            continue;
        }
        AppendParts(text, parts > 0 ? " " : "", DecimalText(static_cast<std::uint64_t>(split.quotient)), " ",
                    split.quotient == 1 ? unit.one : unit.many);
        if (++parts == 2) {
            break;
        }
    }
    return text;
}

ChangeEventStrings MakeChangeEventStrings(ChangeKind kind, const AutoUpdatePolicy& asked, const ChangeResult& result) {
    ChangeEventStrings strings;
    switch (kind) {
    case ChangeKind::Enable:
        strings[ChangeEventField::Action] = "enable";
        strings[ChangeEventField::Behaviour] = BehaviourText(asked.dwOptions);
        strings[ChangeEventField::Restart] = asked.dwDoNotRestart != 0 ? "not while users are logged on" : "allowed";
        break;
    case ChangeKind::Disable:
    case ChangeKind::Defaults:
        strings[ChangeEventField::Action] = kind == ChangeKind::Disable ? "disable" : "defaults";
        strings[ChangeEventField::Behaviour] = kNone;
        strings[ChangeEventField::Restart] = kNone;
        break;
    case ChangeKind::Controls:  // MakeControlsEventStrings fills %3 to %5
        strings[ChangeEventField::Action] = kNone;
        strings[ChangeEventField::Behaviour] = kNone;
        strings[ChangeEventField::Restart] = kNone;
        break;
    case ChangeKind::KeepServiceDisabled:
        strings[ChangeEventField::Action] = kGuardActionText;
        strings[ChangeEventField::Behaviour] = kNone;
        strings[ChangeEventField::Restart] = kNone;
        break;
    }
    // A busy change counts as not read whatever its reports hold. The after-read is shown only if
    // the before-read took place as well.
    const bool bRead = result.outcome != ChangeOutcome::Busy && WasRead(result.before);
    PutMachine(result.before, bRead, kBefore, strings);
    PutMachine(result.after, bRead && WasRead(result.after), kAfter, strings);

    const char* step = kNone;
    if (result.outcome == ChangeOutcome::Busy) {
        // Nothing failed: another change held the lock.
    } else if (!result.policy.bDone || result.outcome == ChangeOutcome::FailedNotPutBack) {
        // Covers two cases: the policy step failed, or it was done but the outcome is
        // FailedNotPutBack because the after-read did not show the values. In the second the step
        // may carry no error, and the error code field then shows "-".
        step = "policy";
        strings.dwError = result.policy.dwError;
    } else if (result.outcome == ChangeOutcome::PolicyAppliedServiceNotSwitched) {
        step = "service";
        // May be 0 too, when the step was done but the start type read back was not the wanted
        // one.
        strings.dwError = result.service.dwError;
    }
    strings[ChangeEventField::FailedStep] = step;
    strings[ChangeEventField::ErrorCode] = strings.dwError != 0 ? DecimalText(strings.dwError) : kNone;
    return strings;
}

ChangeEventStrings MakeControlsEventStrings(const std::vector<ControlsRequest>& asked, const ChangeResult& result) {
    // Supplies the Automatic Updates values, start types, failed step and error. The default
    // policy passed here is not used for this kind, and the three placeholders it leaves are
    // overwritten below, so this call has to come first.
    ChangeEventStrings strings = MakeChangeEventStrings(ChangeKind::Controls, AutoUpdatePolicy{}, result);
    const bool bRead = result.outcome != ChangeOutcome::Busy && WasRead(result.before);
    strings[ChangeEventField::Action] = ControlActionText(asked);
    // In a controls event the Behaviour and Restart slots carry the controls before and after, not
    // what their names say.
    strings[ChangeEventField::Behaviour] = ControlsText(result.before, bRead);
    strings[ChangeEventField::Restart] = ControlsText(result.after, bRead && WasRead(result.after));
    return strings;
}

}  // namespace kestrava
