#include "update/apply_sequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrava {
namespace {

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

TEST(ApplySequenceTest, OutcomeOfEachResult) {
    const char* kEnableRefused =
        "Failed to Enable Automatic Updates due to insufficient rights. Make sure you have "
        "Administrator permissions and try again.";
    const char* kDisableRefused =
        "Failed to Disable Automatic Updates due to insufficient rights. Make sure you have "
        "Administrator permissions and try again.";
    const char* kEnableServiceStuck =
        "Automatic Updates were enabled in the policy, but the Windows Update service could not "
        "be set to start automatically. Make sure you have Administrator permissions and try again.";
    const char* kDisableServiceStuck =
        "Automatic Updates were disabled in the policy, but the Windows Update service could not "
        "be disabled. Make sure you have Administrator permissions and try again.";
    const char* kEnabled = "Successfully Enabled 'Windows Automatic Updates' on your system.";
    const char* kDisabled = "Successfully Disabled 'Windows Automatic Updates' on your system.";

    struct Case {
        bool enable, policyWritten, serviceSwitched;
        bool stop;
        const char* message;
        std::uint32_t icon;
        ApplyFollowUp followUp;
    };
    const Case cases[] = {
        // A refused policy write ends the sequence whatever the service would do.
        {true, false, false, true, kEnableRefused, 0x10, ApplyFollowUp::LeaveUnchanged},
        {true, false, true, true, kEnableRefused, 0x10, ApplyFollowUp::LeaveUnchanged},
        {false, false, false, true, kDisableRefused, 0x10, ApplyFollowUp::LeaveUnchanged},
        {false, false, true, true, kDisableRefused, 0x10, ApplyFollowUp::LeaveUnchanged},
        // Policy written, service not switched: warn and read the status back.
        {true, true, false, false, kEnableServiceStuck, 0x30, ApplyFollowUp::RecheckStatus},
        {false, true, false, false, kDisableServiceStuck, 0x30, ApplyFollowUp::RecheckStatus},
        // Both done.
        {true, true, true, false, kEnabled, 0x40, ApplyFollowUp::ShowAppliedStatus},
        {false, true, true, false, kDisabled, 0x40, ApplyFollowUp::ShowAppliedStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enable " << c.enable << ", policy written "
                                          << c.policyWritten << ", service switched "
                                          << c.serviceSwitched);
        const ApplyOutcome outcome = DecideApplyOutcome(c.enable, c.policyWritten, c.serviceSwitched);
        EXPECT_EQ(outcome.bStop, c.stop);
        EXPECT_STREQ(outcome.strMessage, c.message);
        EXPECT_EQ(outcome.nIcon, c.icon);
        EXPECT_EQ(outcome.followUp, c.followUp);
    }
    EXPECT_STREQ(kMessageCaption, "Kestrava");
}

}  // namespace
}  // namespace kestrava
