// The status check and the one apply path of the window and kestravac,
// against the real registry, service control manager and change lock.
#include "update/change/apply_change.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/key_dacl_guard.h"
#include "tests/support/refusing_writer.h"
#include "tests/support/system_state.h"
#include "update/status/auto_update_status.h"
#include "update/change/change_event_log.h"
#include "update/change/change_lock.h"
#include "update/service/service_defaults.h"
#include "update/service/update_service.h"

namespace kestrava {
namespace {

using test::DwordValue;
using test::PolicyValues;
using test::RefusingWriter;

constexpr DWORD kSettleMs = 10000;

ChangeRequest Request(ChangeKind kind, int optionIndex = 1, bool doNotRestart = true, DWORD dwWaitMs = 0) {
    ChangeRequest request;
    request.kind = kind;
    request.policy = MakeAutoUpdatePolicy(kind == ChangeKind::Enable, optionIndex, doNotRestart);
    request.dwWaitMs = dwWaitMs;
    return request;
}


class ApplyChangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UpdateServiceExists()); }

    static ::testing::AssertionResult Prepare(const PolicyValues& values, DWORD startType) {
        if (!test::DeletePolicyKey() || !test::SetPolicyValues(values) || !test::SetServiceStartType(startType)) {
            return ::testing::AssertionFailure() << "could not prepare the machine";
        }
        return ::testing::AssertionSuccess();
    }

    test::MachineChangeGuard m_machineGuard;
};

TEST_F(ApplyChangeTest, StatusCombinesPolicyAndServiceStartType) {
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

TEST_F(ApplyChangeTest, SwitchesPolicyAndServiceBothWaysAndReadsBeforeAndAfter) {
    ASSERT_TRUE(Prepare({}, SERVICE_DEMAND_START));
    ASSERT_TRUE(test::StartUpdateService());

    ChangeResult result = ApplyChange(Request(ChangeKind::Disable));
    EXPECT_EQ(result.outcome, ChangeOutcome::Applied);
    EXPECT_TRUE(result.policy.bDone);
    EXPECT_TRUE(result.service.bDone);
    EXPECT_FALSE(result.bPreviousInterrupted);
    EXPECT_FALSE(result.before.policy.values[0].bPresent);
    EXPECT_EQ(result.before.service.startType, SERVICE_DEMAND_START);
    EXPECT_EQ(StoredDword(result.after.policy.values[0]), 1u);
    EXPECT_EQ(result.after.service.startType, SERVICE_DISABLED);
    EXPECT_FALSE(result.after.on);
    EXPECT_EQ(test::ReadPolicyValues(), (PolicyValues{DwordValue(1), DwordValue(1), DwordValue(1)}));
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_TRUE(test::WaitForServiceState(SERVICE_STOPPED, kSettleMs)) << "the stop request reached it";

    result = ApplyChange(Request(ChangeKind::Enable, 0, false));
    EXPECT_EQ(result.outcome, ChangeOutcome::Applied);
    EXPECT_EQ(test::ReadPolicyValues(), (PolicyValues{DwordValue(0), DwordValue(2), DwordValue(0)}));
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_AUTO_START);
    EXPECT_EQ(test::GetServiceState(), SERVICE_STOPPED) << "enabling does not start the service";
    EXPECT_TRUE(result.after.on);

    // The same again: done, and nothing differs.
    result = ApplyChange(Request(ChangeKind::Enable, 0, false));
    EXPECT_EQ(result.outcome, ChangeOutcome::Unchanged);
    EXPECT_TRUE(result.policy.bDone && result.service.bDone);
}

TEST_F(ApplyChangeTest, DefaultsRemovesTheValuesAndSetsWindowsOwnStartType) {
    ASSERT_TRUE(Prepare({DwordValue(1), DwordValue(1), DwordValue(1)}, SERVICE_DISABLED));
    const ChangeResult result = ApplyChange(Request(ChangeKind::Defaults));
    EXPECT_EQ(result.outcome, ChangeOutcome::Applied);
    EXPECT_TRUE(result.bPolicyKeyRemoved);
    EXPECT_EQ(result.dwStartTypeWanted, WindowsDefaultServiceStart().dwStartType);
    EXPECT_EQ(test::GetServiceStartType(), result.dwStartTypeWanted);
    EXPECT_FALSE(test::PolicyKeyExists());
}

TEST_F(ApplyChangeTest, RefusedPolicyWriteLeavesTheServiceAlone) {
    const PolicyValues before{DwordValue(1), DwordValue(1), DwordValue(0)};
    for (const ChangeKind kind : {ChangeKind::Enable, ChangeKind::Disable, ChangeKind::Defaults}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(Prepare(before, SERVICE_DEMAND_START));

        RefusingWriter refusing("AUOptions");
        const ChangeResult result = ApplyChange(Request(kind), refusing);
        EXPECT_EQ(result.outcome, ChangeOutcome::Refused);
        EXPECT_FALSE(result.policy.bDone);
        EXPECT_EQ(result.policy.dwError, kind == ChangeKind::Defaults ? ERROR_WRITE_FAULT : ERROR_ACCESS_DENIED);
        EXPECT_TRUE(result.bPolicyLeftAsItWas);
        EXPECT_FALSE(result.service.bDone) << "the service step did not run";
        EXPECT_EQ(test::ReadPolicyValues(), before);
        EXPECT_EQ(test::GetServiceStartType(), SERVICE_DEMAND_START);
    }
}

TEST_F(ApplyChangeTest, AFailedUndoIsNotReportedAsLeftAsItWas) {
    ASSERT_TRUE(Prepare({DwordValue(0), DwordValue(4), DwordValue(0)}, SERVICE_AUTO_START));
    RefusingWriter refusing("NoAutoRebootWithLoggedOnUsers", /*refuseUndo=*/true);
    const ChangeResult result = ApplyChange(Request(ChangeKind::Disable), refusing);
    EXPECT_EQ(result.outcome, ChangeOutcome::FailedNotPutBack);
    EXPECT_FALSE(result.bPolicyLeftAsItWas);
    EXPECT_FALSE(result.service.bDone);
    // Partly changed, as the result says.
    EXPECT_EQ(test::ReadPolicyValues(), (PolicyValues{DwordValue(1), DwordValue(1), DwordValue(0)}));
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_AUTO_START);
}

TEST_F(ApplyChangeTest, AParentKeyThatCannotBeOpenedStopsTheChangeBeforeAnyWrite) {
    // The policy's parent holds another policy and may be given subkeys and
    // deleted, but not read: it exists, and it is not this program's to delete.
    const std::wstring parent = test::Widen("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate");
    ASSERT_TRUE(test::DeletePolicyKey());
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));
    ASSERT_TRUE(test::WriteRegistryTree(parent, test::RegistryTree{{{L"WUServer", test::BytesValue(REG_SZ, {'w', 0})}}, {}}));
    const test::RegistryValue server = test::BytesValue(REG_SZ, {'w', 0});
    {
        // KEY_CREATE_SUB_KEY, DELETE, READ_CONTROL, WRITE_DAC for everyone.
        test::KeyDaclGuard unreadable(parent, L"D:P(A;;0x70004;;;WD)");
        ASSERT_TRUE(unreadable.Set());

        // The undo of the old code deleted every key it could not open.
        RefusingWriter refusing("AUOptions");
        const ChangeResult result = ApplyChange(Request(ChangeKind::Enable), refusing);
        EXPECT_EQ(result.outcome, ChangeOutcome::Refused);
        EXPECT_EQ(result.policy.dwError, ERROR_ACCESS_DENIED);
        EXPECT_TRUE(result.bPolicyLeftAsItWas);
    }
    EXPECT_EQ(test::ReadRegistryValue(parent, L"WUServer"), server);
    EXPECT_FALSE(test::PolicyKeyExists()) << "nothing was created";
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DEMAND_START);
}

TEST(ApplyChangeServiceMissingTest, PolicyAppliedServiceNotSwitched) {
    test::PolicyKeyGuard policyGuard;
    test::ServiceRemovalGuard removal;
    ASSERT_TRUE(removal.Removed());

    for (const ChangeKind kind : {ChangeKind::Enable, ChangeKind::Disable}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(test::DeletePolicyKey());
        const ChangeResult result = ApplyChange(Request(kind));
        EXPECT_EQ(result.outcome, ChangeOutcome::PolicyAppliedServiceNotSwitched);
        EXPECT_TRUE(result.policy.bDone);
        EXPECT_FALSE(result.service.bDone);
        EXPECT_EQ(result.service.dwError, static_cast<std::uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
        EXPECT_EQ(result.after.service.presence, ServicePresence::Missing);
        // The policy stays written; the status read back follows it.
        EXPECT_EQ(test::ReadPolicyValue("NoAutoUpdate"), DwordValue(kind == ChangeKind::Enable ? 0 : 1));
        EXPECT_EQ(ReadAutoUpdateStatus(), kind == ChangeKind::Enable ? TRUE : FALSE);
    }
}

// The lock is held by a thread of its own (a mutex belongs to a thread):
// holding it while the test thread applies, or ending without releasing it.
class LockHolder {
public:
    enum class End { Release, Abandon };

    explicit LockHolder(End end) : m_end(end), m_thread([this] { Run(); }) {
        WaitForSingleObject(m_hHeld, INFINITE);
    }
    ~LockHolder() {
        SetEvent(m_hDone);
        m_thread.join();
        delete m_abandoned;  // its mutex is no longer this thread's to release
        CloseHandle(m_hHeld);
        CloseHandle(m_hDone);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return m_bHeld; }
    void Finish() {
        SetEvent(m_hDone);
        m_thread.join();
        m_thread = std::thread([] {});
    }

private:
    void Run() {
        auto* lock = new ChangeLock(0);
        m_bHeld = lock->Held();
        SetEvent(m_hHeld);
        WaitForSingleObject(m_hDone, INFINITE);
        if (m_end == End::Release) {
            delete lock;
        } else {
            m_abandoned = lock;  // the thread ends owning the mutex
        }
    }

    End m_end;
    HANDLE m_hHeld = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool m_bHeld = false;
    ChangeLock* m_abandoned = nullptr;
    std::thread m_thread;
};

TEST_F(ApplyChangeTest, WaitsForAHeldLockAndTouchesNothingWhenItStaysHeld) {
    const PolicyValues before{DwordValue(0), DwordValue(3), DwordValue(1)};
    ASSERT_TRUE(Prepare(before, SERVICE_AUTO_START));
    LockHolder holder(LockHolder::End::Release);
    ASSERT_TRUE(holder.Held());

    for (const DWORD wait : {0u, 200u}) {
        const ChangeResult result = ApplyChange(Request(ChangeKind::Disable, 1, true, wait));
        EXPECT_EQ(result.outcome, ChangeOutcome::Busy) << "wait " << wait;
        EXPECT_FALSE(result.policy.bDone);
    }
    EXPECT_EQ(test::ReadPolicyValues(), before);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_AUTO_START);

    // A wait that outlasts the holder gets the lock.
    std::thread release([&holder] {
        Sleep(200);
        holder.Finish();
    });
    const ChangeResult result = ApplyChange(Request(ChangeKind::Disable, 1, true, 20000));
    release.join();
    EXPECT_EQ(result.outcome, ChangeOutcome::Applied);
    EXPECT_FALSE(result.bPreviousInterrupted);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
}

TEST_F(ApplyChangeTest, AHolderThatEndedWithoutReleasingBlocksNobody) {
    ASSERT_TRUE(Prepare({}, SERVICE_DEMAND_START));
    // Its handle stays open, as a waiting change's would: a mutex that no
    // handle refers to any more is gone, and with it the news.
    LockHolder holder(LockHolder::End::Abandon);
    ASSERT_TRUE(holder.Held());
    holder.Finish();
    const ChangeResult result = ApplyChange(Request(ChangeKind::Disable));  // no wait at all
    EXPECT_EQ(result.outcome, ChangeOutcome::Applied);
    EXPECT_TRUE(result.bPreviousInterrupted);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);

    // Said once: the next change finds the lock released as usual.
    EXPECT_FALSE(ApplyChange(Request(ChangeKind::Enable)).bPreviousInterrupted);
}

TEST_F(ApplyChangeTest, AnObjectMadeUnderTheLocksNameByAnyoneElseIsNotTheLock) {
    ASSERT_TRUE(Prepare({}, SERVICE_DEMAND_START));
    // Where private namespaces exist the lock is not in Global\ at all;
    // where it is, an object owned by someone else there is refused.
    PSECURITY_DESCRIPTOR security = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:WDD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                     &security, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    const HANDLE squatter = CreateMutexW(&attributes, FALSE, L"Global\\Kestrava.AutomaticUpdatesChange");
    LocalFree(security);
    ASSERT_NE(squatter, nullptr);

    const ChangeResult result = ApplyChange(Request(ChangeKind::Disable));
    if (ChangeLock::NamespaceInUse() == LockNamespace::Private) {
        EXPECT_EQ(result.outcome, ChangeOutcome::Applied);
    } else {
        EXPECT_EQ(result.outcome, ChangeOutcome::Refused);
        EXPECT_EQ(result.policy.dwError, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(test::PolicyKeyExists());
        EXPECT_EQ(test::GetServiceStartType(), SERVICE_DEMAND_START);
    }
    CloseHandle(squatter);
}

// Wine's event log takes every event; a full or broken log on Windows
// refuses one, and the change must hear why.
BOOL WINAPI RefuseTheEvent(HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCWSTR*, LPVOID) {
    SetLastError(ERROR_LOG_FILE_FULL);
    return FALSE;
}

TEST(ChangeEventLogTest, AnEventTheLogRefusesComesBackWithItsError) {
    ChangeResult result;
    result.outcome = ChangeOutcome::Busy;
    const StepResult refused = LogChangeEvent(Request(ChangeKind::Disable), result, &RefuseTheEvent);
    EXPECT_FALSE(refused.bDone);
    EXPECT_EQ(refused.dwError, static_cast<std::uint32_t>(ERROR_LOG_FILE_FULL));
    EXPECT_TRUE(LogChangeEvent(Request(ChangeKind::Disable), result).bDone);
}

// This test program carries no event messages: it is no message file to
// register, and a file without them is not taken for one of ours.
TEST(ChangeEventLogTest, AProgramWithoutTheMessagesIsNotOurs) {
    EXPECT_FALSE(IsKestravaMessageFile(nullptr));
    EXPECT_FALSE(IsKestravaMessageFile(GetModuleHandleW(L"kernel32.dll")));
}

}  // namespace
}  // namespace kestrava
