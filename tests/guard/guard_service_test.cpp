// Kestrava Guard registered with the real service manager and left to run:
// run by tests/guard/guard_prefix.sh in a Wine prefix of its own, whose
// system processes write their event-log calls to a trace file (Wine keeps
// no event log; tests/e2e/event_trace.h). Each test is one scenario with a
// guard of its own: installed and started with no state, removed at its
// end, and only the events written since its own start counted. A check
// that the guard did nothing ends at a fence: a change it must react to,
// waited for, which shows it was alive and had looked.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/kestravac_runner.h"
#include "tests/e2e/event_trace.h"
#include "tests/e2e/lock_holder_process.h"
#include "tests/guard/guard_test_support.h"
#include "update/change/change_event.h"
#include "update/guard/budget_record.h"
#include "update/guard/guard_rule.h"
#include "update/policy/registry_key.h"
#include "update/service/service_handle.h"

namespace kestrava {
namespace {

using e2e::ParseEventTrace;
using e2e::TracedEvent;
using guard_test::Environment;
using guard_test::ReadTrace;
using guard_test::SetNoAutoUpdate;
using guard_test::SetStartType;
using guard_test::StoredStartType;
using guard_test::WaitFor;

constexpr wchar_t kGuard[] = L"KestravaGuard";
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";

// The documented limits: five tries within a day make a loop; the first
// stand-down lasts a day.
constexpr std::size_t kTriesThatMakeALoop = 5;

// Bounds for things the guard does at once; they only end a wait early.
constexpr auto kReactionWait = std::chrono::seconds(15);
// A stop is asked to take "a few seconds": the guard's wait for the change
// lock (6 s) must not hold it up.
constexpr auto kStopWithin = std::chrono::seconds(3);

// The policy as stored: "REG_DWORD 1", "absent".
std::string StoredNoAutoUpdate() {
    DWORD value = 0;
    DWORD dwType = 0;
    DWORD cb = sizeof value;
    RegistryKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Receive()) !=
            ERROR_SUCCESS ||
        ::RegQueryValueExW(key.Get(), L"NoAutoUpdate", nullptr, &dwType, reinterpret_cast<BYTE*>(&value), &cb) !=
            ERROR_SUCCESS) {
        return "absent";
    }
    return (dwType == REG_DWORD ? "REG_DWORD " : "type " + std::to_string(dwType) + " ") + std::to_string(value);
}

// The guard's stored budget, as it wrote it.
std::optional<BudgetRecord> StoredBudget() {
    std::uint8_t bytes[256];
    DWORD cb = sizeof bytes;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, kGuardBudgetValue, RRF_RT_REG_BINARY, nullptr,
                       bytes, &cb) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return DecodeBudgetRecord(bytes, cb);
}

DWORD GuardState() {
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), kGuard, SERVICE_QUERY_STATUS) : nullptr);
    SERVICE_STATUS status{};
    return service && ::QueryServiceStatus(service.Get(), &status) ? status.dwCurrentState : 0;
}

// kestravac status --json, as a script reads the guard.
std::string GuardJson() {
    const test::KestravacRun run = test::RunKestravacAt(Environment(L"KESTRAVA_KESTRAVAC"), {"status", "--json"});
    const std::size_t at = run.Out().find("\n  \"guard\": ");
    if (run.exitCode != 0 || at == std::string::npos) {
        return "no guard in: " + run.Out() + run.Err();
    }
    return run.Out().substr(at + 3, run.Out().find('\n', at + 1) - at - 3);
}

class GuardServiceTest : public ::testing::Test {
protected:
    // No guard, no state of one; the policy turns updates off and the
    // service is disabled, as the guard keeps it.
    void SetUp() override {
        ASSERT_FALSE(Environment(L"KESTRAVA_GUARD_PROGRAM").empty()) << "run through tests/guard/guard_prefix.sh";
        ASSERT_EQ(GuardState(), 0u) << "a guard is left from before";
        HKEY parameters = nullptr;
        ASSERT_EQ(ERROR_FILE_NOT_FOUND,
                  ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, 0, KEY_QUERY_VALUE, &parameters));
        const DWORD off = 1;
        ASSERT_TRUE(SetNoAutoUpdate(&off));
        ASSERT_TRUE(SetStartType(SERVICE_DISABLED));
        m_eventsBefore = ParseEventTrace(ReadTrace()).size();
    }

    // Stopped and removed, whatever the test left.
    void TearDown() override {
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        {
            const ServiceHandle service(::OpenServiceW(manager.Get(), kGuard, SERVICE_ALL_ACCESS));
            if (!service) {
                return;
            }
            SERVICE_STATUS status{};
            ::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
            EXPECT_TRUE(WaitFor(std::chrono::seconds(20), [] { return GuardState() == SERVICE_STOPPED; }));
            EXPECT_TRUE(::DeleteService(service.Get())) << ::GetLastError();
        }
        EXPECT_TRUE(WaitFor(std::chrono::seconds(10), [] { return GuardState() == 0; }));
    }

    // The guard as the installer package registers it: own process, SYSTEM,
    // its path quoted (it has a space).
    static void InstallAndStart(const std::wstring& program = Environment(L"KESTRAVA_GUARD_PROGRAM")) {
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(manager) << ::GetLastError();
        const std::wstring quoted = L"\"" + program + L"\"";
        const ServiceHandle service(::CreateServiceW(manager.Get(), kGuard, L"Kestrava Guard", SERVICE_ALL_ACCESS,
                                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                     SERVICE_ERROR_NORMAL, quoted.c_str(), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr));
        ASSERT_TRUE(service) << ::GetLastError();
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    static void Start() {
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        const ServiceHandle service(::OpenServiceW(manager.Get(), kGuard, SERVICE_START));
        ASSERT_TRUE(service) << ::GetLastError();
        ASSERT_TRUE(::StartServiceW(service.Get(), 0, nullptr)) << ::GetLastError();
        ASSERT_TRUE(WaitFor(std::chrono::seconds(10), [] { return GuardState() == SERVICE_RUNNING; }));
    }

    // Asks it to stop; true once it has stopped within the limit.
    static ::testing::AssertionResult StopWithin(std::chrono::milliseconds limit) {
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        const ServiceHandle service(::OpenServiceW(manager.Get(), kGuard, SERVICE_STOP));
        SERVICE_STATUS status{};
        if (!service || !::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
            return ::testing::AssertionFailure() << "stop request: " << ::GetLastError();
        }
        const auto asked = std::chrono::steady_clock::now();
        if (!WaitFor(std::chrono::seconds(20), [] { return GuardState() == SERVICE_STOPPED; })) {
            return ::testing::AssertionFailure() << "not stopped in 20 s";
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
        if (took > limit) {
            return ::testing::AssertionFailure() << "stopped after " << took.count() << " ms";
        }
        return ::testing::AssertionSuccess();
    }

    // The guard's events with this ID since the test began.
    std::vector<TracedEvent> Events(const ChangeEventKind& kind) const {
        std::vector<TracedEvent> found;
        const std::vector<TracedEvent> all = ParseEventTrace(ReadTrace());
        for (std::size_t i = m_eventsBefore; i < all.size(); ++i) {
            if (all[i].messageId == kind.dwMessageId) {
                found.push_back(all[i]);
            }
        }
        return found;
    }
    std::size_t Count(const ChangeEventKind& kind) const { return Events(kind).size(); }

    ::testing::AssertionResult WaitForCount(const ChangeEventKind& kind, std::size_t count,
                                            std::chrono::milliseconds limit = kReactionWait) const {
        if (WaitFor(limit, [&] { return Count(kind) >= count; }) && Count(kind) == count) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Count(kind) << " events " << (kind.dwMessageId & 0xFFFF)
                                             << ", not " << count << "; trace:\n" << ReadTrace();
    }

    // Windows sets the service back each time the guard has put it back,
    // once the put-back's event is written (after the guard's read-back: a
    // revert before it would make that try a failure, rightly, not a
    // put-back), until the guard warns that it stands down.
    ::testing::AssertionResult RevertUntilStandDown(std::size_t& reverts) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::size_t putBacksSeen = Count(kGuardPutBackEvent);
        if (!SetStartType(SERVICE_DEMAND_START)) {
            return ::testing::AssertionFailure() << "could not revert";
        }
        ++reverts;
        while (Count(kGuardBackOffEvent) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                return ::testing::AssertionFailure() << "no stand-down in 60 s; trace:\n" << ReadTrace();
            }
            const std::size_t putBacks = Count(kGuardPutBackEvent);
            if (putBacks > putBacksSeen && StoredStartType() == SERVICE_DISABLED) {
                putBacksSeen = putBacks;
                if (!SetStartType(SERVICE_DEMAND_START)) {
                    return ::testing::AssertionFailure() << "could not revert";
                }
                ++reverts;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ::testing::AssertionSuccess();
    }

    // Reverts once and waits for the put-back.
    ::testing::AssertionResult RevertAndWaitForPutBack() const {
        const std::size_t before = Count(kGuardPutBackEvent);
        if (!SetStartType(SERVICE_DEMAND_START)) {
            return ::testing::AssertionFailure() << "could not revert";
        }
        if (!WaitFor(kReactionWait,
                     [&] { return Count(kGuardPutBackEvent) > before && StoredStartType() == SERVICE_DISABLED; })) {
            return ::testing::AssertionFailure() << "not put back; start type " << StoredStartType() << "; trace:\n"
                                                 << ReadTrace();
        }
        return ::testing::AssertionSuccess();
    }

    std::size_t m_eventsBefore = 0;
};

TEST_F(GuardServiceTest, ADemandStartIsPutBackToDisabledWithinSecondsOnceWithItsEvent) {
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    ASSERT_TRUE(RevertAndWaitForPutBack());
    const std::vector<TracedEvent> events = Events(kGuardPutBackEvent);
    ASSERT_EQ(events.size(), 1u) << ReadTrace();
    const TracedEvent& event = events.front();
    EXPECT_EQ(event.type, kEventTypeInformation);
    ASSERT_EQ(event.strings.size(), kChangeEventStringCount) << event;
    EXPECT_EQ(event.strings[0], "KestravaGuard.exe 3.0");
    EXPECT_EQ(event.strings[2], kGuardActionText);
    EXPECT_EQ(event.strings[5], "1");  // NoAutoUpdate before
    EXPECT_EQ(event.strings[8], "manual");
    EXPECT_EQ(event.strings[9], "1");  // and after: the policy is never written
    EXPECT_EQ(event.strings[12], "disabled");
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 1");

    // Its own change woke it once more. The fence: a second revert, put
    // back with the second event; a put-back on its own change would have
    // made more.
    ASSERT_TRUE(RevertAndWaitForPutBack());
    EXPECT_EQ(Count(kGuardPutBackEvent), 2u) << ReadTrace();

    // Its own record, where kestravac status reads it.
    DWORD count = 0;
    DWORD cb = sizeof count;
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, kGuardPutBackCountValue,
                                            RRF_RT_REG_DWORD, nullptr, &count, &cb));
    EXPECT_EQ(count, 2u);
    const std::string json = GuardJson();
    EXPECT_EQ(json.rfind(R"("guard": {"installed": true, "running": true, "put_backs": 2, "last_put_back": ")", 0), 0u)
        << json;
    EXPECT_NE(json.find(" UTC\"},"), std::string::npos) << json;
}

TEST_F(GuardServiceTest, APolicyThatTurnsUpdatesOnOrIsAbsentIsLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    const DWORD on = 0;
    ASSERT_TRUE(SetNoAutoUpdate(&on));
    ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 0");

    ASSERT_TRUE(SetNoAutoUpdate(nullptr));
    ASSERT_TRUE(SetStartType(SERVICE_AUTO_START));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "absent");

    // The fence: the policy turns updates off again, which it must act on.
    // Its one put-back found the service as the test left it, automatic.
    const DWORD off = 1;
    ASSERT_TRUE(SetNoAutoUpdate(&off));
    ASSERT_TRUE(WaitForCount(kGuardPutBackEvent, 1));
    const TracedEvent event = Events(kGuardPutBackEvent).front();
    ASSERT_EQ(event.strings.size(), kChangeEventStringCount) << event;
    EXPECT_EQ(event.strings[5], "1");
    EXPECT_EQ(event.strings[8], "automatic");
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DISABLED));
}

TEST_F(GuardServiceTest, APolicyKeyThatAppearsAfterItStartedIsWatched) {
    // No policy key at all, and the service on demand start.
    ASSERT_EQ(ERROR_SUCCESS, ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, KEY_WOW64_64KEY, 0));
    ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    // Its first look is over once it has saved its budget: from then on
    // only a notification can wake it (the backstop is a day away).
    ASSERT_TRUE(WaitFor(kReactionWait, [] { return StoredBudget().has_value(); }));
    EXPECT_EQ(Count(kGuardPutBackEvent), 0u);
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));

    const DWORD off = 1;
    ASSERT_TRUE(SetNoAutoUpdate(&off));
    ASSERT_TRUE(WaitForCount(kGuardPutBackEvent, 1));
    EXPECT_TRUE(WaitFor(kReactionWait, [] { return StoredStartType() == SERVICE_DISABLED; }));
}

TEST_F(GuardServiceTest, ARevertLoopMakesItStandDownAfterFiveTriesWithOneWarning) {
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    std::size_t reverts = 0;
    ASSERT_TRUE(RevertUntilStandDown(reverts));
    // Five put back; the sixth revert is met with the warning, written
    // after its decision not to try: the fence for "not put back".
    EXPECT_EQ(Count(kGuardPutBackEvent), kTriesThatMakeALoop) << ReadTrace();
    EXPECT_EQ(reverts, kTriesThatMakeALoop + 1);
    const std::vector<TracedEvent> warnings = Events(kGuardBackOffEvent);
    ASSERT_EQ(warnings.size(), 1u) << ReadTrace();
    const TracedEvent& warning = warnings.front();
    EXPECT_EQ(warning.type, kEventTypeWarning);
    ASSERT_EQ(warning.strings.size(), kChangeEventStringCount) << warning;
    EXPECT_EQ(warning.strings[2], kGuardActionText);
    EXPECT_EQ(warning.strings[3], "5");
    EXPECT_NE(warning.strings[4].find(" UTC"), std::string::npos) << warning;
    EXPECT_EQ(warning.strings[8], "manual");      // the service as Windows left it
    EXPECT_NE(warning.strings[9].find("second"), std::string::npos) << warning;  // reverted within seconds
    EXPECT_EQ(warning.strings[10], "0");          // none refused as busy
    EXPECT_EQ(warning.strings[11], "1 day");
    EXPECT_EQ(warning.strings[12].rfind("Not known", 0), 0u) << warning;  // no Group Policy or MDM here
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 1");

    // Reverted again while it stands down: the stop is the fence; the
    // guard ran until then and said nothing more.
    ASSERT_TRUE(SetStartType(SERVICE_AUTO_START));
    EXPECT_TRUE(StopWithin(kStopWithin));
    EXPECT_EQ(Count(kGuardBackOffEvent), 1u);
    EXPECT_EQ(Count(kGuardPutBackEvent), kTriesThatMakeALoop);
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_AUTO_START));
}

TEST_F(GuardServiceTest, ItsBudgetSurvivesARestartOfTheService) {
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(RevertAndWaitForPutBack());
    }
    ASSERT_TRUE(StopWithin(kStopWithin));
    ASSERT_NO_FATAL_FAILURE(Start());
    // Two more tries make five: the next revert is met with the warning, not
    // with five more put-backs.
    std::size_t reverts = 0;
    ASSERT_TRUE(RevertUntilStandDown(reverts));
    EXPECT_EQ(Count(kGuardPutBackEvent), kTriesThatMakeALoop);
    EXPECT_EQ(reverts, 3u);
    ASSERT_EQ(Count(kGuardBackOffEvent), 1u);
    EXPECT_EQ(Events(kGuardBackOffEvent).front().strings.at(3), "5");

    // Restarted while it stands down, with the service still reverted: it
    // stays down and says nothing. The fence: the budget it saves after its
    // first look (a second later by the wall clock, so that it differs).
    const std::optional<BudgetRecord> before = StoredBudget();
    ASSERT_TRUE(before.has_value());
    EXPECT_TRUE(before->state.bStandingDown);
    ASSERT_TRUE(StopWithin(kStopWithin));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor(kReactionWait, [&] {
        const std::optional<BudgetRecord> now = StoredBudget();
        return now && now->savedWallSeconds > before->savedWallSeconds;
    }));
    const std::optional<BudgetRecord> after = StoredBudget();
    EXPECT_TRUE(after->state.bStandingDown);
    EXPECT_EQ(after->state.standDownUntil, before->state.standDownUntil);
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(Count(kGuardPutBackEvent), kTriesThatMakeALoop);
    EXPECT_EQ(Count(kGuardBackOffEvent), 1u);
}

TEST_F(GuardServiceTest, TriesRefusedAsBusyCountAndOnlyTheFirstIsLogged) {
    e2e::LockHolderProcess holder;
    ASSERT_TRUE(holder.Start());
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
    // Each try waits for the lock, then the guard tries again soon: five of
    // them, then the warning.
    ASSERT_TRUE(WaitForCount(kGuardBackOffEvent, 1, std::chrono::seconds(90)));
    const TracedEvent warning = Events(kGuardBackOffEvent).front();
    ASSERT_EQ(warning.strings.size(), kChangeEventStringCount) << warning;
    EXPECT_EQ(warning.strings[3], "5");
    EXPECT_EQ(warning.strings[10], "5");  // all of them busy
    const std::vector<TracedEvent> busy = Events(ChangeEventKindOf(ChangeKind::KeepServiceDisabled,
                                                                   ChangeOutcome::Busy));
    ASSERT_EQ(busy.size(), 1u) << ReadTrace();
    ASSERT_EQ(busy.front().strings.size(), kChangeEventStringCount);
    EXPECT_EQ(busy.front().strings[2], kGuardActionText);
    EXPECT_EQ(Count(kGuardPutBackEvent), 0u);
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
}

TEST_F(GuardServiceTest, AStopEndsItsWaitForTheChangeLock) {
    e2e::LockHolderProcess holder;
    ASSERT_TRUE(holder.Start());
    ASSERT_NO_FATAL_FAILURE(InstallAndStart());
    ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
    // Its first wait for the lock ends with the busy event; it tries again
    // two seconds later and waits six: the stop comes a second and a half
    // into that second wait (a wait that did not end at the stop would hold
    // it up for four and a half).
    ASSERT_TRUE(WaitFor(kReactionWait, [&] {
        return Count(ChangeEventKindOf(ChangeKind::KeepServiceDisabled, ChangeOutcome::Busy)) == 1;
    })) << ReadTrace();
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_TRUE(StopWithin(kStopWithin));
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
}

TEST_F(GuardServiceTest, StopsWithinSecondsAndLeavesNothingBehindWhenRemoved) {
    // A copy of its own, since the test deletes the program.
    const std::wstring program = Environment(L"KESTRAVA_GUARD_PROGRAM");
    const std::wstring copy = program.substr(0, program.size() - 4) + L"Removed.exe";
    ASSERT_TRUE(::CopyFileW(program.c_str(), copy.c_str(), FALSE)) << ::GetLastError();
    ASSERT_NO_FATAL_FAILURE(InstallAndStart(copy));
    ASSERT_TRUE(RevertAndWaitForPutBack());
    ASSERT_TRUE(StoredBudget().has_value());
    ASSERT_TRUE(StopWithin(kStopWithin));
    {
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        const ServiceHandle service(::OpenServiceW(manager.Get(), kGuard, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(service) << ::GetLastError();
        ASSERT_TRUE(::DeleteService(service.Get())) << ::GetLastError();
    }  // removed once the last handle to it is closed
    // No handle of the guard keeps its program in place.
    EXPECT_TRUE(WaitFor(std::chrono::seconds(10), [&] { return ::DeleteFileW(copy.c_str()) != FALSE; }))
        << ::GetLastError();
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 1");
    // Its state went with its service.
    HKEY parameters = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, 0, KEY_QUERY_VALUE, &parameters));
    EXPECT_EQ(GuardJson(), R"("guard": {"installed": false, "running": false, "put_backs": 0, "last_put_back": null},)");
}

}  // namespace
}  // namespace kestrava
