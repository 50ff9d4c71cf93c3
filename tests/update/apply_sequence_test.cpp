/*
 * Feeds hand-made values to the functions that plan, judge and describe an update change, and
 * compares their answers with fixed expectations. The tests cover the service steps for each
 * direction, the outcome decided from step results and read-back flags, the comparisons that yield
 * such flags, and the text for an outcome. StepsOf and Dword build values that the tests compare
 * or pass in. The tests share no state.
 */
#include "update/change/apply_sequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrava {
namespace {

// Copies the returned range into a vector, so that one comparison covers both the number of steps
// and their order.
std::vector<ServiceStep> StepsOf(bool enable) {
    const ServiceSteps steps = GetServiceSteps(enable);
    return {steps.begin(), steps.end()};
}

TEST(ApplySequenceTest, EnablingOnlySetsAutomaticStart) {
    EXPECT_EQ(StepsOf(true), std::vector<ServiceStep>{ServiceStep::SetStartAutomatic});
}

TEST(ApplySequenceTest, DisablingAsksTheServiceToStopBeforeDisablingIt) {
    EXPECT_EQ(StepsOf(false),
              (std::vector<ServiceStep>{ServiceStep::SendStopRequest, ServiceStep::SetStartDisabled}));
}

// Lays the number out lowest byte first, as a REG_DWORD is stored on Windows: 4 becomes 04 00 00
// 00.
StoredValue Dword(std::uint32_t value) {
    StoredValue stored;
    stored.bPresent = true;
    stored.dwType = kRegDword;
    stored.data = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return stored;
}

TEST(ApplySequenceTest, OutcomeOfEachResult) {
    const StepResult done{true, 0};
    const StepResult denied{false, 5};
    // Stands for a service step that was not reached; it goes with the two rows where the policy
    // write failed.
    const StepResult notRun{};
    // The last two rows differ only in the changed flag, which tells Applied from Unchanged. The
    // two rows where a step reports done but its value is not there show that the read-back
    // outranks the step's own result.
    const struct {
        const char* what;
        StepResult policy;
        bool leftAsItWas;
        StepResult service;
        bool policyShown, serviceShown, changed;
        ChangeOutcome outcome;
    } cases[] = {
        {"refused, put back", denied, true, notRun, false, false, false, ChangeOutcome::Refused},
        {"refused, not put back", denied, false, notRun, false, false, true, ChangeOutcome::FailedNotPutBack},
        {"service refused", done, true, denied, true, false, true, ChangeOutcome::PolicyAppliedServiceNotSwitched},
        {"service said done, not there", done, true, done, true, false, true,
         ChangeOutcome::PolicyAppliedServiceNotSwitched},
        {"policy written, not there", done, true, done, false, true, true, ChangeOutcome::FailedNotPutBack},
        {"all there", done, true, done, true, true, true, ChangeOutcome::Applied},
        {"all there, nothing differs", done, true, done, true, true, false, ChangeOutcome::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecideChangeOutcome(c.policy, c.leftAsItWas, c.service, c.policyShown, c.serviceShown, c.changed),
                  c.outcome);
    }
}

TEST(ApplySequenceTest, OnlyTheWholeRecordShowsTheChange) {
    // Enabling gives 0, choice 2 gives option 4, and the do-not-restart flag gives 1.
    const AutoUpdatePolicy enable = MakeAutoUpdatePolicy(true, 2, true);  // 0, 4, 1
    PolicyFacts facts;
    EXPECT_FALSE(PolicyShowsChange(ChangeKind::Enable, enable, facts)) << "absent values";
    EXPECT_TRUE(PolicyShowsChange(ChangeKind::Defaults, enable, facts)) << "defaults: none of the three";

    facts.values = {Dword(0), Dword(4), Dword(1)};
    EXPECT_TRUE(PolicyShowsChange(ChangeKind::Enable, enable, facts));
    EXPECT_FALSE(PolicyShowsChange(ChangeKind::Defaults, enable, facts));

    // One wrong value of the three is enough to fail the comparison.
    facts.values[1] = Dword(3);
    EXPECT_FALSE(PolicyShowsChange(ChangeKind::Enable, enable, facts)) << "another behaviour";
    facts.values[1] = Dword(4);
    facts.values[1].dwType = kRegBinary;
    EXPECT_FALSE(PolicyShowsChange(ChangeKind::Enable, enable, facts)) << "the right bytes, not a REG_DWORD";
}

TEST(ApplySequenceTest, ServiceAndMachineComparisons) {
    ServiceFacts service;
    service.presence = ServicePresence::Present;
    service.startType = 4;
    EXPECT_TRUE(ServiceShowsChange(4, service));
    EXPECT_FALSE(ServiceShowsChange(2, service));
    // The start type is still 4 here, so the presence alone must turn the answer to false.
    service.presence = ServicePresence::Missing;
    EXPECT_FALSE(ServiceShowsChange(4, service));

    StatusReport a, b;
    a.policy.values[0] = Dword(1);
    b.policy.values[0] = Dword(1);
    EXPECT_TRUE(SameMachineState(a, b));
    b.service.startType = 3;
    EXPECT_FALSE(SameMachineState(a, b)) << "start type";
    // Makes the start types equal again, so that the type of the first value is the one difference
    // left.
    b.service.startType.reset();
    b.policy.values[0].dwType = kRegBinary;
    EXPECT_FALSE(SameMachineState(a, b)) << "value type";
}

// The flag picks the Enable or Disable wording. Unchanged reads as a success, like Applied, and
// Busy has one text for both directions.
TEST(ApplySequenceTest, TextOfEachOutcome) {
    EXPECT_STREQ(ChangeOutcomeText(true, ChangeOutcome::Applied),
                 "Successfully Enabled 'Windows Automatic Updates' on your system.");
    EXPECT_STREQ(ChangeOutcomeText(false, ChangeOutcome::Unchanged),
                 "Successfully Disabled 'Windows Automatic Updates' on your system.");
    EXPECT_STREQ(ChangeOutcomeText(true, ChangeOutcome::Refused),
                 "Failed to Enable Automatic Updates due to insufficient rights. Make sure you have Administrator "
                 "permissions and try again.");
    EXPECT_STREQ(ChangeOutcomeText(false, ChangeOutcome::PolicyAppliedServiceNotSwitched),
                 "Automatic Updates were disabled in the policy, but the Windows Update service could not be "
                 "disabled. Make sure you have Administrator permissions and try again.");
    EXPECT_STREQ(ChangeOutcomeText(false, ChangeOutcome::FailedNotPutBack),
                 "Failed to Disable Automatic Updates, and what had already been changed could not be put back: the "
                 "policy may be partly changed. Check the status before you try again.");
    EXPECT_STREQ(ChangeOutcomeText(true, ChangeOutcome::Busy), ChangeOutcomeText(false, ChangeOutcome::Busy));
}

}  // namespace
}  // namespace kestrava
