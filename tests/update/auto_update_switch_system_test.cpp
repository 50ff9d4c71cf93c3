// The status check and the apply sequence against the real registry and
// service control manager.
#include "update/auto_update_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/system_state.h"
#include "update/update_service.h"

namespace kestrava {
namespace {

using test::DwordValue;
using test::PolicyValues;

// A service may take a while to reach the stopped state after it is asked to stop, so the test
// waits up to 10 seconds for it.
constexpr DWORD kSettleMs = 10000;

::testing::AssertionResult SameOutcome(const ApplyOutcome& actual, const ApplyOutcome& expected) {
    // Wrapping one side in std::string makes this a comparison of the text, even where the
    // messages are plain char pointers.
    if (actual.bStop == expected.bStop && std::string(actual.strMessage) == expected.strMessage &&
        actual.nIcon == expected.nIcon && actual.followUp == expected.followUp) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got stop " << actual.bStop << ", icon 0x" << std::hex << actual.nIcon
           << ", follow-up " << static_cast<int>(actual.followUp) << ", \"" << actual.strMessage
           << "\"";
}

// Fails each write with access denied and touches no registry, so the refused path can be run even
// with administrator rights.
class RefusingWriter : public RegistryWriter {
public:
    LSTATUS SetDword(HKEY, const char*, DWORD) override { return ERROR_ACCESS_DENIED; }
};

class AutoUpdateSwitchTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test of this fixture goes on
    // without the service.
    void SetUp() override { ASSERT_TRUE(test::UpdateServiceExists()); }

    // Both guards are built anew before SetUp and destroyed after each test, the service guard
    // first, even when an assertion ends the test early.
    test::PolicyKeyGuard m_policyGuard;
    test::UpdateServiceGuard m_serviceGuard;
};

TEST_F(AutoUpdateSwitchTest, StatusCombinesPolicyAndServiceStartType) {
    // The status is on only when neither source says off: a disabled service wins over
    // NoAutoUpdate 0, and NoAutoUpdate 1 wins over an automatic service.
    const struct {
        const char* what;
        std::optional<DWORD> noAutoUpdate;  // nullopt: no policy key
        DWORD startType;
        BOOL on;
    } cases[] = {
        {"fresh machine", std::nullopt, SERVICE_DEMAND_START, TRUE},
        {"no policy, service disabled", std::nullopt, SERVICE_DISABLED, FALSE},
        {"policy on, service disabled", 0, SERVICE_DISABLED, FALSE},
        {"policy on, service automatic", 0, SERVICE_AUTO_START, TRUE},
        {"policy off, service automatic", 1, SERVICE_AUTO_START, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::DeletePolicyKey());
        if (c.noAutoUpdate) {
            ASSERT_TRUE(test::SetPolicyValue("NoAutoUpdate", DwordValue(*c.noAutoUpdate)));
        }
        ASSERT_TRUE(test::SetServiceStartType(c.startType));
        EXPECT_EQ(ReadAutoUpdateStatus(), c.on);
    }
}

TEST_F(AutoUpdateSwitchTest, ApplySwitchesPolicyAndServiceBothWays) {
    ASSERT_TRUE(test::DeletePolicyKey());
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));
    // The service must be running first, or the later wait for the stopped state would prove
    // nothing.
    ASSERT_TRUE(test::StartUpdateService());

    EXPECT_TRUE(SameOutcome(ApplyAutoUpdate(false, MakeAutoUpdatePolicy(false, 0, true)),
                            DecideApplyOutcome(false, true, true)));
    // The option reads 1 though index 0 was passed, because disabling ignores the index.
    EXPECT_EQ(test::ReadPolicyValues(), (PolicyValues{DwordValue(1), DwordValue(1), DwordValue(1)}));
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_TRUE(test::WaitForServiceState(SERVICE_STOPPED, kSettleMs));
    EXPECT_EQ(ReadAutoUpdateStatus(), FALSE);

    EXPECT_TRUE(SameOutcome(ApplyAutoUpdate(true, MakeAutoUpdatePolicy(true, 1, false)),
                            DecideApplyOutcome(true, true, true)));
    EXPECT_EQ(test::ReadPolicyValues(), (PolicyValues{DwordValue(0), DwordValue(3), DwordValue(0)}));
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_AUTO_START);
    // Enabling sets the start type but does not start the service, so it stays stopped from the
    // disabling above.
    EXPECT_EQ(test::GetServiceState(), SERVICE_STOPPED);
    EXPECT_EQ(ReadAutoUpdateStatus(), TRUE);
}

TEST_F(AutoUpdateSwitchTest, RefusedPolicyWriteLeavesTheServiceAlone) {
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable ? "enable" : "disable");
        ASSERT_TRUE(test::DeletePolicyKey());
        ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));

        RefusingWriter refusing;
        EXPECT_TRUE(SameOutcome(ApplyAutoUpdate(enable, MakeAutoUpdatePolicy(enable, 0, false), refusing),
                                DecideApplyOutcome(enable, false, false)));
        EXPECT_EQ(test::GetServiceStartType(), SERVICE_DEMAND_START);
        // The key was deleted above, so a refused write must not leave an empty key behind either.
        EXPECT_FALSE(test::PolicyKeyExists());
    }
}

// Uses no fixture and so holds its own policy guard. Locals are destroyed in reverse order: the
// removal guard goes first, then the policy guard.
TEST(AutoUpdateSwitchServiceMissingTest, WarnsAndReadsTheStatusBackWhenTheServiceCannotBeSwitched) {
    test::PolicyKeyGuard policyGuard;
    test::ServiceRemovalGuard removal;
    ASSERT_TRUE(removal.Removed());

    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable ? "enable" : "disable");
        ASSERT_TRUE(test::DeletePolicyKey());

        const ApplyOutcome outcome = ApplyAutoUpdate(enable, MakeAutoUpdatePolicy(enable, 0, false));
        EXPECT_FALSE(outcome.bStop);
        EXPECT_EQ(outcome.nIcon, kIconWarning);
        EXPECT_EQ(outcome.followUp, ApplyFollowUp::RecheckStatus);
        // The three checks above pin the values themselves; this one also compares the message
        // with the decision function's.
        EXPECT_TRUE(SameOutcome(outcome, DecideApplyOutcome(enable, true, false)));

        // The policy stays written; the status read back from the system
        // follows it, the unreadable service counting as on.
        EXPECT_EQ(test::ReadPolicyValue("NoAutoUpdate"), DwordValue(enable ? 0 : 1));
        EXPECT_EQ(ReadAutoUpdateStatus(), enable ? TRUE : FALSE);
    }
}

}  // namespace
}  // namespace kestrava
