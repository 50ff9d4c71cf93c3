// Service control against the real service control manager.
#include "update/service/update_service.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/system_state.h"
#include "update/eventlog/change_history_reader.h"
#include "update/status/machine_facts_reader.h"

namespace kestrava {
namespace {

constexpr BOOL kUntouched = 7;
constexpr DWORD kSettleMs = 10000;

class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UpdateServiceExists()); }

    test::UpdateServiceGuard m_serviceGuard;  // start type and running state come back
};

TEST_F(UpdateServiceTest, EveryStartTypeButDisabledReadsAsEnabled) {
    // Boot and system start are refused for a service process by the
    // service manager itself; the rule for those is covered natively.
    const struct {
        DWORD startType;
        BOOL enabled;
    } cases[] = {{SERVICE_AUTO_START, TRUE}, {SERVICE_DEMAND_START, TRUE}, {SERVICE_DISABLED, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startType);
        ASSERT_TRUE(test::SetServiceStartType(c.startType));
        BOOL bEnabled = kUntouched;
        EXPECT_EQ(CheckService(bEnabled), TRUE);
        EXPECT_EQ(bEnabled, c.enabled);
    }
}

TEST_F(UpdateServiceTest, EnableSetsAutomaticStartAndDisableSetsDisabled) {
    const struct {
        DWORD from;
        BOOL enable;
        DWORD to;
    } cases[] = {
        {SERVICE_DISABLED, TRUE, SERVICE_AUTO_START},
        {SERVICE_DEMAND_START, TRUE, SERVICE_AUTO_START},  // not back to on-demand
        {SERVICE_AUTO_START, FALSE, SERVICE_DISABLED},
        {SERVICE_DEMAND_START, FALSE, SERVICE_DISABLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << ", enable " << c.enable);
        ASSERT_TRUE(test::SetServiceStartType(c.from));
        EXPECT_EQ(ManageService(c.enable), TRUE);
        EXPECT_EQ(test::GetServiceStartType(), c.to);
    }
    // Enabling does not start it.
    EXPECT_EQ(test::GetServiceState(), SERVICE_STOPPED);
}

TEST_F(UpdateServiceTest, StopRequestStopsARunningService) {
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));
    ASSERT_TRUE(test::StartUpdateService());
    EXPECT_EQ(ControlService(), TRUE);
    EXPECT_TRUE(test::WaitForServiceState(SERVICE_STOPPED, kSettleMs));
}

TEST_F(UpdateServiceTest, StopRequestToAStoppedServiceStillCountsAsSent) {
    ASSERT_EQ(test::GetServiceState(), SERVICE_STOPPED);
    EXPECT_EQ(ControlService(), TRUE);
    // ...and disabling goes ahead after it.
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));
    EXPECT_EQ(ManageService(FALSE), TRUE);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
}

// A status read asks several questions over the caller's one connection:
// the answers must be those of reads that connect for themselves, and the
// connection must still serve the next read afterwards.
TEST_F(UpdateServiceTest, ReadsOverTheCallersConnectionAnswerAsTheirOwnAndLeaveItOpen) {
    for (const DWORD startType : {DWORD{SERVICE_DEMAND_START}, DWORD{SERVICE_DISABLED}}) {
        SCOPED_TRACE(startType);
        ASSERT_TRUE(test::SetServiceStartType(startType));
        const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ASSERT_TRUE(manager);
        BOOL bShared = kUntouched;
        BOOL bOwn = kUntouched;
        EXPECT_EQ(CheckService(bShared, manager.Get()), TRUE);
        EXPECT_EQ(CheckService(bOwn), TRUE);
        EXPECT_EQ(bShared, bOwn);

        const StatusReport shared = ReadStatusReport(manager.Get());
        const StatusReport own = ReadStatusReport();
        EXPECT_EQ(shared.service.startType, std::optional<std::uint32_t>(startType));
        EXPECT_EQ(shared.service.startType, own.service.startType);
        EXPECT_EQ(shared.service.currentState, own.service.currentState);
        EXPECT_EQ(shared.bMedicService, own.bMedicService);
        EXPECT_EQ(shared.on, own.on);
        {
            const ServiceManagerConnection given(manager.Get());
            EXPECT_EQ(given.Get(), manager.Get());
        }
        // Still open: the service's display name is asked over it.
        EXPECT_EQ(UpdateServiceDisplayName(manager.Get()), UpdateServiceDisplayName());
        EXPECT_FALSE(UpdateServiceDisplayName(manager.Get()).empty());
    }
}

// The guard every service test stands on: what a test leaves behind must
// not decide how a later test ends.
class UpdateServiceGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::UpdateServiceExists());
        ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));
        ASSERT_EQ(test::GetServiceState(), SERVICE_STOPPED);
    }

    test::UpdateServiceGuard m_outer;  // this test's own changes come back too
};

TEST_F(UpdateServiceGuardTest, PutsBackTheStartTypeAndTheRunningState) {
    {
        test::UpdateServiceGuard guard;
        ASSERT_TRUE(test::SetServiceStartType(SERVICE_AUTO_START));
        ASSERT_TRUE(test::StartUpdateService());
    }
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DEMAND_START);
    EXPECT_EQ(test::GetServiceState(), SERVICE_STOPPED);
}

TEST_F(UpdateServiceGuardTest, PutsBackTheDelayedStart) {
    if (!test::GetServiceDelayedAutoStart()) {
        // Wine 8 answers ERROR_INVALID_LEVEL to both calls for this setting.
        GTEST_SKIP() << "this service manager keeps no delayed-start setting (QueryServiceConfig2 refuses "
                        "SERVICE_CONFIG_DELAYED_AUTO_START_INFO), so no test can leave it set";
    }
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_AUTO_START));
    ASSERT_TRUE(test::SetServiceDelayedAutoStart(false));
    {
        test::UpdateServiceGuard guard;
        ASSERT_TRUE(test::SetServiceDelayedAutoStart(true));
        ASSERT_EQ(test::GetServiceDelayedAutoStart(), true);
    }
    EXPECT_EQ(test::GetServiceDelayedAutoStart(), false);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_AUTO_START);
}

TEST(UpdateServiceMissingTest, AllThreeFailAndNothingChanges) {
    const std::optional<DWORD> startType = test::GetServiceStartType();
    ASSERT_TRUE(startType);
    const std::optional<test::RegistryValue> imagePath = test::ReadRegistryValue(
        L"SYSTEM\\CurrentControlSet\\Services\\wuauserv", L"ImagePath");
    {
        test::ServiceRemovalGuard removal;
        ASSERT_TRUE(removal.Removed());

        BOOL bEnabled = kUntouched;
        EXPECT_EQ(CheckService(bEnabled), FALSE);
        EXPECT_EQ(bEnabled, kUntouched);
        EXPECT_EQ(ManageService(TRUE), FALSE);
        EXPECT_EQ(ManageService(FALSE), FALSE);
        EXPECT_EQ(ControlService(), FALSE);
        EXPECT_FALSE(test::UpdateServiceExists());
    }
    // The guard brought the service back as it was.
    EXPECT_EQ(test::GetServiceStartType(), startType);
    EXPECT_EQ(test::ReadRegistryValue(L"SYSTEM\\CurrentControlSet\\Services\\wuauserv",
                                      L"ImagePath"),
              imagePath);
}

}  // namespace
}  // namespace kestrava
