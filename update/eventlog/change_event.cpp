/*
 * Turns the result of one change into what the event log takes: a message ID with its entry type,
 * and thirteen text fields. ChangeEventKindOf depends on the outcome alone, while
 * MakeChangeEventStrings also uses what was asked and the machine's state on both sides of the
 * change. The helpers put stored values and start types into words, so that an absent, mistyped or
 * unread one still leaves readable text in its place.
 */
#include "update/eventlog/change_event.h"

namespace kestrava {

namespace {

constexpr char kNone[] = "-";

// A machine read that never happened (the change was busy, or the lock
// could not be had) is left as constructed: unreadable, with no error.
bool WasRead(const StatusReport& report) {
    // An unreadable service with an error number, say 5, still counts as read: StartText then
    // gives "unreadable (error 5)".
    return !(report.service.presence == ServicePresence::Unreadable && report.service.dwError == 0);
}

std::string ValueText(const StoredValue& value) {
    if (!value.bPresent) {
        return "absent";
    }
    if (const std::optional<std::uint32_t> number = StoredDword(value)) {
        return std::to_string(*number);
    }
    return RegistryTypeText(value.dwType) + " (not a number)";
}

std::string StartText(const ServiceFacts& service) {
    switch (service.presence) {
    case ServicePresence::Missing:
        return "service missing";
    case ServicePresence::Unreadable:
        return "unreadable (error " + std::to_string(service.dwError) + ")";
    case ServicePresence::Present:
        break;
    }
    if (!service.startType) {
        return "unknown";
    }
    const char* name = StartTypeName(*service.startType);
    // The null test comes first because a std::string cannot be built from a null pointer; a start
    // type without a name is kept as its number.
    return name != nullptr ? name : std::to_string(*service.startType);
}

// %6 to %9 or %10 to %13.
void PutMachine(const StatusReport& report, bool bRead, std::string* fields) {
    // The caller's pointer must have four strings after it. The first three policy values have to
    // be in the order of the matching ChangeEventField entries.
    for (std::size_t i = 0; i < 3; ++i) {
        fields[i] = bRead ? ValueText(report.policy.values[i]) : "not read";
    }
    fields[3] = bRead ? StartText(report.service) : "not read";
}

const char* BehaviourText(std::uint32_t dwOptions) {
    switch (dwOptions) {
    case 2: return "notify before downloading (AUOptions 2)";
    case 3: return "download, notify before installing (AUOptions 3)";
    case 4: return "download and install (AUOptions 4)";
    default: return "AUOptions not set";
    }
}

}  // namespace

// The indexes follow the order of kChangeEventMessageIds, so an ID inserted among its first seven
// would shift outcomes onto other messages. A value outside the cases is reported as refused, with
// the error type.
ChangeEventKind ChangeEventKindOf(ChangeOutcome outcome) {
    switch (outcome) {
    case ChangeOutcome::Applied: return {kChangeEventMessageIds[0], kEventTypeInformation};
    case ChangeOutcome::Unchanged: return {kChangeEventMessageIds[1], kEventTypeInformation};
    case ChangeOutcome::Refused: return {kChangeEventMessageIds[2], kEventTypeError};
    case ChangeOutcome::PolicyAppliedServiceNotSwitched: return {kChangeEventMessageIds[3], kEventTypeWarning};
    case ChangeOutcome::FailedNotPutBack: return {kChangeEventMessageIds[4], kEventTypeError};
    case ChangeOutcome::Busy: return {kChangeEventMessageIds[5], kEventTypeWarning};
    case ChangeOutcome::AppliedOtherSourceDiffers: return {kChangeEventMessageIds[6], kEventTypeWarning};
    }
    return {kChangeEventMessageIds[2], kEventTypeError};
}

ChangeEventStrings MakeChangeEventStrings(ChangeKind kind, const AutoUpdatePolicy& asked, const ChangeResult& result) {
    ChangeEventStrings strings;
    std::string* fields = strings.fields.data();
    switch (kind) {
    case ChangeKind::Enable:
        fields[0] = "enable";
        fields[1] = BehaviourText(asked.dwOptions);
        fields[2] = asked.dwDoNotRestart != 0 ? "not while users are logged on" : "allowed";
        break;
    case ChangeKind::Disable:
        fields[0] = "disable";
        fields[1] = kNone;
        fields[2] = kNone;
        break;
    case ChangeKind::Defaults:
        fields[0] = "defaults";
        fields[1] = kNone;
        fields[2] = kNone;
        break;
    }
    const bool bRead = result.outcome != ChangeOutcome::Busy && WasRead(result.before);
    // Index 0 is %3, so offset 3 is %6 and offset 7 is %10. If the state before was not read, the
    // one after is shown as "not read" too.
    PutMachine(result.before, bRead, fields + 3);
    PutMachine(result.after, bRead && WasRead(result.after), fields + 7);

    // The policy is tested before the service, and FailedNotPutBack names the policy step even
    // when bDone is set.
    const char* step = kNone;
    if (result.outcome == ChangeOutcome::Busy) {
        // Nothing failed: another change held the lock.
    } else if (!result.policy.bDone || result.outcome == ChangeOutcome::FailedNotPutBack) {
        step = "policy";
        strings.dwError = result.policy.dwError;
    } else if (result.outcome == ChangeOutcome::PolicyAppliedServiceNotSwitched) {
        step = "service";
        strings.dwError = result.service.dwError;
    }
    fields[11] = step;
    fields[12] = strings.dwError != 0 ? std::to_string(strings.dwError) : kNone;
    return strings;
}

}  // namespace kestrava
