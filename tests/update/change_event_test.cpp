/*
 * Checks how a finished change, or something the guard reports, becomes an event: the message id
 * and type chosen from the change kind and outcome, and the strings filled from the result. The
 * tests build each ChangeResult or StatusReport by hand and compare the fields. The fields keep
 * their places while their meaning shifts with the event: a controls change and the guard's
 * back-off put other things in the slots of an ordinary change. The id test gathers the ids it
 * meets and holds them against the declared list, so an id added to that list needs a case there.
 */
#include "update/change/change_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kestrava {
namespace {

// The event IDs are a contract with whoever filters on them: Event Viewer
// shows the low 16 bits, and the top two bits are the severity the type
// must agree with.
TEST(ChangeEventTest, EachOutcomeHasItsOwnIdAndAMatchingType) {
    const struct {
        ChangeOutcome outcome;
        unsigned shownId;
        std::uint16_t wType;
    } cases[] = {
        {ChangeOutcome::Applied, 1000, kEventTypeInformation},
        {ChangeOutcome::Unchanged, 1001, kEventTypeInformation},
        {ChangeOutcome::Refused, 1002, kEventTypeError},
        {ChangeOutcome::PolicyAppliedServiceNotSwitched, 1003, kEventTypeWarning},
        {ChangeOutcome::FailedNotPutBack, 1004, kEventTypeError},
        {ChangeOutcome::Busy, 1005, kEventTypeWarning},
        {ChangeOutcome::AppliedOtherSourceDiffers, 1006, kEventTypeWarning},
    };
    // Gathers the ids for the comparison at the end; insert returns false in second for an id
    // already met, which catches two outcomes sharing one.
    std::set<std::uint32_t> seen;
    for (const auto& c : cases) {
        const ChangeEventKind kind = ChangeEventKindOf(c.outcome);
        SCOPED_TRACE(c.shownId);
        EXPECT_EQ(kind.dwMessageId & 0xFFFF, c.shownId);
        EXPECT_EQ(kind.wType, c.wType);
        // Shifting by 30 leaves the top two bits: 1 is information, 2 is warning and 3 is error.
        const std::uint32_t severity = kind.dwMessageId >> 30;
        EXPECT_EQ(severity == 1 ? kEventTypeInformation : severity == 2 ? kEventTypeWarning : kEventTypeError,
                  kind.wType);
        EXPECT_TRUE(seen.insert(kind.dwMessageId).second);
    }
    // Kestrava Guard: its put-back has an event of its own; its other
    // outcomes are those of any change.
    EXPECT_EQ(ChangeEventKindOf(ChangeKind::KeepServiceDisabled, ChangeOutcome::Applied).dwMessageId & 0xFFFF, 1007u);
    EXPECT_EQ(ChangeEventKindOf(ChangeKind::KeepServiceDisabled, ChangeOutcome::Busy).dwMessageId & 0xFFFF, 1005u);
    // Disable goes through the same overload as the guard's put-back and must still get the
    // ordinary id, not 1007.
    EXPECT_EQ(ChangeEventKindOf(ChangeKind::Disable, ChangeOutcome::Applied).dwMessageId & 0xFFFF, 1000u);
    EXPECT_EQ(kGuardBackOffEvent.dwMessageId & 0xFFFF, 1008u);
    EXPECT_EQ(kGuardBackOffEvent.wType, kEventTypeWarning);
    EXPECT_EQ(kGuardBackOffEvent.dwMessageId >> 30, 2u);
    EXPECT_EQ(kGuardPutBackEvent.dwMessageId >> 30, 1u);
    // The checks above compare these two events but do not record them; without these inserts the
    // final comparison would come up two ids short.
    seen.insert(kGuardPutBackEvent.dwMessageId);
    seen.insert(kGuardBackOffEvent.dwMessageId);
    // Its stops on its own: errors, 1009 and 1010.
    for (const auto& [kind, shownId] : {std::pair{kGuardLocationRefusedEvent, 1009u}, std::pair{kGuardFailedEvent, 1010u}}) {
        EXPECT_EQ(kind.dwMessageId & 0xFFFF, shownId);
        EXPECT_EQ(kind.wType, kEventTypeError);
        EXPECT_EQ(kind.dwMessageId >> 30, 3u);
        EXPECT_TRUE(seen.insert(kind.dwMessageId).second);
    }
    // A change of the controls has events of its own.
    const struct {
        ChangeOutcome outcome;
        unsigned shownId;
        std::uint16_t wType;
    } controls[] = {
        {ChangeOutcome::Applied, 1011, kEventTypeInformation},
        {ChangeOutcome::Unchanged, 1012, kEventTypeInformation},
        {ChangeOutcome::Refused, 1013, kEventTypeError},
        {ChangeOutcome::FailedNotPutBack, 1014, kEventTypeError},
        {ChangeOutcome::Busy, 1015, kEventTypeWarning},
        {ChangeOutcome::AppliedOtherSourceDiffers, 1016, kEventTypeWarning},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.shownId);
        const ChangeEventKind kind = ChangeEventKindOf(ChangeKind::Controls, c.outcome);
        EXPECT_EQ(kind.dwMessageId & 0xFFFF, c.shownId);
        EXPECT_EQ(kind.wType, c.wType);
        const std::uint32_t severity = kind.dwMessageId >> 30;
        EXPECT_EQ(severity == 1 ? kEventTypeInformation : severity == 2 ? kEventTypeWarning : kEventTypeError,
                  kind.wType);
        EXPECT_TRUE(seen.insert(kind.dwMessageId).second);
        // An id of a controls change must also stand in the history's own list, which is separate
        // from the list compared at the end.
        EXPECT_NE(std::find(kHistoryEventMessageIds.begin(), kHistoryEventMessageIds.end(), kind.dwMessageId),
                  kHistoryEventMessageIds.end())
            << "in the history";
    }
    // Equal sets mean that no declared id goes untested and no tested id is undeclared: 7
    // outcomes, 4 guard events and 6 controls outcomes make 17, shown as 1000 to 1016.
    EXPECT_EQ(seen, std::set<std::uint32_t>(kChangeEventMessageIds.begin(), kChangeEventMessageIds.end()));
}

// A change of the controls: what was asked and every control value before
// and after, as a person reads them in Event Viewer.
TEST(ChangeEventTest, AControlsChangeCarriesItsValuesBeforeAndAfter) {
    ChangeResult result;
    result.kind = ChangeKind::Controls;
    result.outcome = ChangeOutcome::Applied;
    result.policy = {true, 0};
    result.before.service.presence = ServicePresence::Present;
    result.before.service.startType = kServiceDemandStart;
    // Starts the after-state as a copy, so the four control values set below are the only
    // differences between the two.
    result.after = result.before;
    result.after.controls.values[static_cast<std::size_t>(ControlValue::TargetRelease)] = DwordStoredValue(1);
    result.after.controls.values[static_cast<std::size_t>(ControlValue::ProductVersion)] = StringStoredValue("Windows 11");
    result.after.controls.values[static_cast<std::size_t>(ControlValue::TargetReleaseInfo)] = StringStoredValue("24H2");
    // The value is present but neither a number nor text, so it is reported by its type name and
    // not as 1.
    result.after.controls.values[static_cast<std::size_t>(ControlValue::ExcludeDrivers)] =
        StoredValue{true, kRegBinary, {1}};
    ControlsRequest pin;
    pin.action = ControlAction::Pin;
    pin.product = "Windows 11";
    pin.release = "24H2";

    const ChangeEventStrings strings = MakeControlsEventStrings({pin}, result);
    EXPECT_EQ(strings[ChangeEventField::Action], "pin Windows 11 24H2");
    // The window's Apply makes several requests as one change.
    ControlsRequest resume;
    resume.action = ControlAction::Resume;
    // Requests are joined with a semicolon in the order given, so resume comes before pin.
    EXPECT_EQ(MakeControlsEventStrings({resume, pin}, result)[ChangeEventField::Action], "resume; pin Windows 11 24H2");
    // For a controls change the Behaviour slot carries the values before and the Restart slot the
    // values after. Both list the ten names in one fixed order, absent ones included, so the two
    // can be compared side by side.
    EXPECT_EQ(strings[ChangeEventField::Behaviour],
              "PauseFeatureUpdatesStartTime absent, PauseQualityUpdatesStartTime absent, DeferFeatureUpdates absent, "
              "DeferFeatureUpdatesPeriodInDays absent, DeferQualityUpdates absent, DeferQualityUpdatesPeriodInDays "
              "absent, ExcludeWUDriversInQualityUpdate absent, TargetReleaseVersion absent, ProductVersion absent, "
              "TargetReleaseVersionInfo absent");
    EXPECT_EQ(strings[ChangeEventField::Restart],
              "PauseFeatureUpdatesStartTime absent, PauseQualityUpdatesStartTime absent, DeferFeatureUpdates absent, "
              "DeferFeatureUpdatesPeriodInDays absent, DeferQualityUpdates absent, DeferQualityUpdatesPeriodInDays "
              "absent, ExcludeWUDriversInQualityUpdate REG_BINARY (not a number), TargetReleaseVersion 1, "
              "ProductVersion Windows 11, TargetReleaseVersionInfo 24H2");
    EXPECT_EQ(strings[ChangeEventField::StartTypeAfter], "manual");
    EXPECT_EQ(strings[ChangeEventField::FailedStep], "-");

    result.outcome = ChangeOutcome::Refused;
    // The failed policy step is now named, and its code is written in decimal.
    result.policy = {false, 5};
    const ChangeEventStrings refused = MakeControlsEventStrings({pin}, result);
    EXPECT_EQ(refused[ChangeEventField::FailedStep], "policy");
    EXPECT_EQ(refused[ChangeEventField::ErrorCode], "5");

    // The result still holds the values set earlier, so the Busy outcome alone must turn the field
    // into "not read".
    result.outcome = ChangeOutcome::Busy;
    EXPECT_EQ(MakeControlsEventStrings({pin}, result)[ChangeEventField::Behaviour], "not read");
}

// Marks the value present and keeps the bytes as given, so a test can make a length or type that
// does not fit.
StoredValue Stored(std::uint32_t dwType, std::vector<std::uint8_t> data) {
    return {true, dwType, std::move(data)};
}

// Describes a machine whose policy key exists. A default StoredValue in the array stands for a
// value that is absent from that key.
StatusReport ReadMachine(std::array<StoredValue, 3> values, ServiceFacts service) {
    StatusReport report;
    report.policy.bKeyExists = true;
    report.policy.values = std::move(values);
    report.service = service;
    return report;
}

// What the real machine under Wine cannot be made to show.
TEST(ChangeEventTest, StringsOfValuesAndFailuresTheMachineRarelyShows) {
    const StoredValue one = Stored(kRegDword, {1, 0, 0, 0});
    const ServiceFacts disabled{ServicePresence::Present, 0, kServiceDisabledStart, std::nullopt, kServiceStopped};

    ChangeResult text;  // a policy value of the wrong type; the service unreadable afterwards
    text.outcome = ChangeOutcome::PolicyAppliedServiceNotSwitched;
    text.policy = {true, 0};
    text.service = {false, 1053};
    // The first value is text and the third has two bytes instead of four, so neither may be read
    // as a number, though both hold a 1.
    text.before = ReadMachine({Stored(kRegSz, {'1', 0}), StoredValue{}, Stored(kRegDword, {1, 0})}, disabled);
    // The 5 is the error that the start type field shows as "unreadable (error 5)".
    text.after = ReadMachine({one, one, one}, {ServicePresence::Unreadable, 5, std::nullopt, std::nullopt, {}});

    ChangeResult overwritten;  // written, then changed by someone else before the after-read
    overwritten.outcome = ChangeOutcome::FailedNotPutBack;
    // The write itself succeeded, so the policy is named as the failed step without an error: a
    // dash in the field and 0 in dwError.
    overwritten.policy = {true, 0};
    overwritten.before = ReadMachine({one, one, one}, disabled);
    overwritten.after = overwritten.before;

    ChangeResult noLock;  // the lock could not be had: nothing was read
    // Leaves before and after at their defaults; the eight machine fields must then say "not
    // read", not "absent".
    noLock.outcome = ChangeOutcome::Refused;
    noLock.policy = {false, 1314};

    const struct {
        const char* name;
        const ChangeResult& result;
        // The 13 fields in order: action, behaviour and restart as asked; three policy values and
        // the start type before; the same four after; the failed step and its error code.
        std::array<const char*, 13> fields;
        std::uint32_t dwError;
    } cases[] = {
        {"value types", text,
         {"disable", "-", "-", "REG_SZ (not a number)", "absent", "REG_DWORD (not a number)", "disabled", "1", "1",
          "1", "unreadable (error 5)", "service", "1053"},
         1053},
        {"overwritten", overwritten,
         {"disable", "-", "-", "1", "1", "1", "disabled", "1", "1", "1", "disabled", "policy", "-"}, 0},
        {"no lock", noLock,
         {"disable", "-", "-", "not read", "not read", "not read", "not read", "not read", "not read", "not read",
          "not read", "policy", "1314"},
         1314},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A behaviour and a restart choice are passed in the policy, yet a disable shows a dash
        // for both.
        const ChangeEventStrings strings =
            MakeChangeEventStrings(ChangeKind::Disable, MakeAutoUpdatePolicy(false, 1, true), c.result);
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            // The first field is insert %3 of the message, so the failure text adds 3 to the
            // index.
            EXPECT_EQ(strings.fields[i], c.fields[i]) << "%" << (i + 3);
        }
        EXPECT_EQ(strings.dwError, c.dwError);
    }
}

TEST(ChangeEventTest, WhatWasAskedOfAnEnable) {
    // The AUOptions number is the index plus 2. A Busy result is enough here, because what was
    // asked is reported even when nothing was changed.
    const struct {
        int optionIndex;
        bool doNotRestart;
        const char* behaviour;
        const char* restart;
    } cases[] = {
        {0, true, "notify before downloading (AUOptions 2)", "not while users are logged on"},
        {1, false, "download, notify before installing (AUOptions 3)", "allowed"},
        {2, true, "download and install (AUOptions 4)", "not while users are logged on"},
    };
    for (const auto& c : cases) {
        ChangeResult result;
        result.outcome = ChangeOutcome::Busy;
        const ChangeEventStrings strings = MakeChangeEventStrings(
            ChangeKind::Enable, MakeAutoUpdatePolicy(true, c.optionIndex, c.doNotRestart), result);
        EXPECT_EQ(strings.fields[0], "enable");
        EXPECT_EQ(strings.fields[1], c.behaviour);
        EXPECT_EQ(strings.fields[2], c.restart);
    }
}

// The guard's events: its action, the policy unchanged before and after,
// and in the back-off warning how often and until when.
TEST(ChangeEventTest, TheGuardsPutBackAndBackOff) {
    const StoredValue one = Stored(kRegDword, {1, 0, 0, 0});
    const ServiceFacts manual{ServicePresence::Present, 0, kServiceDemandStart, std::nullopt, kServiceStopped};
    const ServiceFacts disabled{ServicePresence::Present, 0, kServiceDisabledStart, std::nullopt, kServiceStopped};

    ChangeResult putBack;
    putBack.kind = ChangeKind::KeepServiceDisabled;
    putBack.outcome = ChangeOutcome::Applied;
    putBack.policy = {true, 0};
    putBack.service = {true, 0};
    // Before and after carry the same policy, so the start type, manual and then disabled, is the
    // one difference the event shows.
    putBack.before = ReadMachine({one, StoredValue{}, StoredValue{}}, manual);
    putBack.after = ReadMachine({one, StoredValue{}, StoredValue{}}, disabled);
    const ChangeEventStrings kept = MakeChangeEventStrings(ChangeKind::KeepServiceDisabled, {}, putBack);
    const std::array<const char*, 13> keptFields = {"kept by the guard", "-", "-", "1", "absent", "absent", "manual",
                                                    "1", "absent", "absent", "disabled", "-", "-"};
    for (std::size_t i = 0; i < keptFields.size(); ++i) {
        EXPECT_EQ(kept.fields[i], keptFields[i]) << "%" << (i + 3);
    }
    // The guard's check is given an empty record: NoAutoUpdate 1 is enough to pass with the other
    // two values absent, and NoAutoUpdate 0 is not.
    EXPECT_TRUE(PolicyShowsChange(ChangeKind::KeepServiceDisabled, {}, putBack.after.policy));
    EXPECT_FALSE(PolicyShowsChange(ChangeKind::KeepServiceDisabled, {},
                                   ReadMachine({Stored(kRegDword, {0, 0, 0, 0}), {}, {}}, manual).policy));

    // The back-off event has no after-state, so it puts its own facts in the slots: tries and
    // retry time where behaviour and restart stand, then period, busy tries, stand-down time and
    // owner where the after-values stand.
    GuardBackOff seen;
    seen.tries = 5;
    seen.busyTries = 2;
    // 5400 seconds are 3600 plus 1800, shown as 1 hour 30 minutes.
    seen.periodSeconds = 5400;
    seen.standDownSeconds = 2 * 24 * 3600;
    seen.retryAt = "2026-12-18 03:00:00 UTC";
    seen.owner = "Not known.";
    const ChangeEventStrings backOff = MakeGuardBackOffEventStrings(putBack.before, seen);
    const std::array<const char*, 13> backOffFields = {"kept by the guard", "5", "2026-12-18 03:00:00 UTC", "1",
                                                       "absent", "absent", "manual", "1 hour 30 minutes", "2",
                                                       "2 days", "Not known.", "-", "-"};
    for (std::size_t i = 0; i < backOffFields.size(); ++i) {
        EXPECT_EQ(backOff.fields[i], backOffFields[i]) << "%" << (i + 3);
    }
    EXPECT_EQ(backOff.dwError, 0u);
}

// When the guard stops on its own: what it found or the step that failed,
// with its error where there is one; the machine as it is, twice.
TEST(ChangeEventTest, TheGuardsStopOnItsOwn) {
    const ServiceFacts manual{ServicePresence::Present, 0, kServiceDemandStart, std::nullopt, kServiceStopped};
    const StatusReport machine = ReadMachine({Stored(kRegDword, {1, 0, 0, 0}), {}, {}}, manual);
    const struct {
        const char* step;
        std::uint32_t dwError;
        const char* errorField;
    } cases[] = {
        {"C:\\Tools\\KestravaGuard.exe: BUILTIN\\Users may write", 0, "-"},
        {"wait for the next change", 6, "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // The step text goes unaltered into the failed-step field. Error 0 shows as a dash in the
        // error field, while dwError keeps the number itself.
        const ChangeEventStrings stop = MakeGuardStopEventStrings(machine, c.step, c.dwError);
        const std::array<const char*, 13> fields = {"kept by the guard", "-", "-", "1", "absent", "absent", "manual",
                                                    "1", "absent", "absent", "manual", c.step, c.errorField};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(stop.fields[i], fields[i]) << "%" << (i + 3);
        }
        EXPECT_EQ(stop.dwError, c.dwError);
    }
}

TEST(ChangeEventTest, DurationsInTheirTwoLargestUnits) {
    // The largest unit that fits leads, the next smaller one follows if it is not zero, and the
    // rest is dropped. So 183607 seconds, which is 2 days, 3 hours and 7 seconds, gives "2 days 3
    // hours". Days are the largest unit, so a week stays "7 days", and a count of one takes the
    // singular.
    const struct {
        std::uint64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 seconds"},
        {1, "1 second"},
        {12, "12 seconds"},
        {90, "1 minute 30 seconds"},
        {3600, "1 hour"},
        {5400, "1 hour 30 minutes"},
        {3600 + 5, "1 hour"},                // no "0 minutes", and no seconds after it
        {24 * 3600, "1 day"},
        {2 * 24 * 3600 + 3 * 3600 + 7, "2 days 3 hours"},
        {7 * 24 * 3600, "7 days"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
}  // namespace kestrava
