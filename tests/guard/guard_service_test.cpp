// Kestrava Guard registered with the real service manager and left to run:
// run by tests/guard/guard_prefix.sh in a Wine prefix of its own, whose
// system processes write their event-log calls to a trace file (Wine keeps
// no event log; tests/e2e/event_trace.h). The tests run in order, one
// guard for all of them, as an administrator would meet it:
// installed and started, the service set back to demand start, a policy
// that turns updates on, a revert loop, then stopped and removed.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/kestravac_runner.h"
#include "tests/e2e/event_trace.h"
#include "update/change/change_event.h"
#include "update/guard/guard_rule.h"
#include "update/guard/put_back_budget.h"
#include "update/policy/registry_key.h"
#include "update/service/service_handle.h"

namespace kestrava {
namespace {

using e2e::ParseEventTrace;
using e2e::TracedEvent;

constexpr wchar_t kGuard[] = L"KestravaGuard";
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";
constexpr wchar_t kUpdateServiceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\wuauserv";

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length > 0 && length < ARRAYSIZE(value) ? value : L"";
}

std::string ReadTrace() {
    std::string text;
    const HANDLE file = ::CreateFileW(Environment(L"KESTRAVA_GUARD_TRACE").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return text;
    }
    char buffer[8192];
    DWORD dwRead = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &dwRead, nullptr) && dwRead > 0) {
        text.append(buffer, dwRead);
    }
    ::CloseHandle(file);
    return text;
}

std::vector<TracedEvent> EventsWithId(std::uint32_t id) {
    std::vector<TracedEvent> found;
    for (const TracedEvent& event : ParseEventTrace(ReadTrace())) {
        if (event.messageId == id) {
            found.push_back(event);
        }
    }
    return found;
}

std::size_t PutBackEvents() {
    return EventsWithId(kGuardPutBackEvent.dwMessageId).size();
}

// The Start value the service manager keeps in the service's key: read
// apart from the guard's own way of reading.
DWORD StoredStartType() {
    DWORD value = 0;
    DWORD cb = sizeof value;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kUpdateServiceKey, L"Start", RRF_RT_REG_DWORD, nullptr, &value, &cb) !=
        ERROR_SUCCESS) {
        return 0xFFFFFFFF;
    }
    return value;
}

// What the Medic service does: the start type changed through the service
// manager.
::testing::AssertionResult SetStartType(DWORD dwStartType) {
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), L"wuauserv", SERVICE_CHANGE_CONFIG) : nullptr);
    if (!service || !::ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, dwStartType, SERVICE_NO_CHANGE, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return ::testing::AssertionFailure() << "ChangeServiceConfig: " << ::GetLastError();
    }
    return ::testing::AssertionSuccess();
}

void SetNoAutoUpdate(const DWORD* value) {
    RegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0,
                                               KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.Receive(), nullptr));
    if (value == nullptr) {
        ::RegDeleteValueW(key.Get(), L"NoAutoUpdate");
    } else {
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key.Get(), L"NoAutoUpdate", 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(value), sizeof *value));
    }
}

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

DWORD GuardState() {
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), kGuard, SERVICE_QUERY_STATUS) : nullptr);
    SERVICE_STATUS status{};
    return service && ::QueryServiceStatus(service.Get(), &status) ? status.dwCurrentState : 0;
}

// kestravac status --json, as a script reads the guard.
std::string GuardJson() {
    const test::KestravacRun run = test::RunConsoleProgram(Environment(L"KESTRAVA_KESTRAVAC"), {"status", "--json"});
    const std::size_t at = run.Out().find("\n  \"guard\": ");
    if (run.exitCode != 0 || at == std::string::npos) {
        return "no guard in: " + run.Out() + run.Err();
    }
    return run.Out().substr(at + 3, run.Out().find('\n', at + 1) - at - 3);
}

template <typename Condition>
bool WaitFor(std::chrono::milliseconds limit, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class GuardServiceTest : public ::testing::Test {
protected:
    // The guard as the installer package registers it: own process, SYSTEM,
    // its path quoted (it has a space).
    static void SetUpTestSuite() {
        const std::wstring program = Environment(L"KESTRAVA_GUARD_PROGRAM");
        ASSERT_FALSE(program.empty()) << "run through tests/guard/guard_prefix.sh";
        const DWORD on = 1;
        SetNoAutoUpdate(&on);
        ASSERT_TRUE(SetStartType(SERVICE_DISABLED));
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(manager) << ::GetLastError();
        const std::wstring quoted = L"\"" + program + L"\"";
        const ServiceHandle service(::CreateServiceW(manager.Get(), kGuard, L"Kestrava Guard", SERVICE_ALL_ACCESS,
                                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                     SERVICE_ERROR_NORMAL, quoted.c_str(), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr));
        ASSERT_TRUE(service) << ::GetLastError();
        ASSERT_TRUE(::StartServiceW(service.Get(), 0, nullptr)) << ::GetLastError();
        ASSERT_TRUE(WaitFor(std::chrono::seconds(10), [] { return GuardState() == SERVICE_RUNNING; }));
    }
};

TEST_F(GuardServiceTest, ADemandStartIsPutBackToDisabledWithinSecondsOnceWithItsEvent) {
    ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
    EXPECT_TRUE(WaitFor(std::chrono::seconds(10), [] { return StoredStartType() == SERVICE_DISABLED; }))
        << "start type " << StoredStartType();
    // Its own change wakes it once more; it must find nothing to do.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<TracedEvent> events = EventsWithId(kGuardPutBackEvent.dwMessageId);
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

    // Its own record, where kestravac status reads it.
    DWORD count = 0;
    DWORD cb = sizeof count;
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, kGuardPutBackCountValue,
                                            RRF_RT_REG_DWORD, nullptr, &count, &cb));
    EXPECT_EQ(count, 1u);
    const std::string json = GuardJson();
    EXPECT_EQ(json.rfind(R"("guard": {"installed": true, "running": true, "put_backs": 1, "last_put_back": ")", 0), 0u)
        << json;
    EXPECT_NE(json.find(" UTC\"},"), std::string::npos) << json;
}

TEST_F(GuardServiceTest, APolicyThatTurnsUpdatesOnOrIsAbsentIsLeftAlone) {
    const std::size_t before = PutBackEvents();
    const DWORD on = 0;
    SetNoAutoUpdate(&on);
    ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 0");

    SetNoAutoUpdate(nullptr);
    ASSERT_TRUE(SetStartType(SERVICE_AUTO_START));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "absent");
    EXPECT_EQ(PutBackEvents(), before);
    EXPECT_EQ(GuardState(), static_cast<DWORD>(SERVICE_RUNNING));
}

// A script that sets the service back to demand start whenever the guard
// has put it back: five put-backs in the hour (one was made above), one
// warning that says when it will try again, then it waits. The script
// reverts once the put-back's event is written, after the guard's read-back:
// a revert between the guard's write and its read-back makes that attempt a
// failure (rightly: the service was not kept), not a put-back.
TEST_F(GuardServiceTest, ARevertLoopMakesItBackOffAfterFivePutBacksWithOneWarning) {
    const DWORD off = 1;
    SetNoAutoUpdate(&off);
    std::size_t putBacksSeen = PutBackEvents();
    int reverts = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (std::chrono::steady_clock::now() < end) {
        const std::size_t putBacks = PutBackEvents();
        if (putBacks > putBacksSeen && StoredStartType() != SERVICE_DEMAND_START) {
            putBacksSeen = putBacks;
            ASSERT_TRUE(SetStartType(SERVICE_DEMAND_START));
            ++reverts;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(PutBackEvents(), kPutBacksPerHour) << ReadTrace();
    EXPECT_EQ(reverts, static_cast<int>(kPutBacksPerHour) - 1);
    const std::vector<TracedEvent> warnings = EventsWithId(kGuardBackOffEvent.dwMessageId);
    ASSERT_EQ(warnings.size(), 1u) << ReadTrace();
    EXPECT_EQ(warnings.front().type, kEventTypeWarning);
    ASSERT_EQ(warnings.front().strings.size(), kChangeEventStringCount);
    EXPECT_EQ(warnings.front().strings[3], "5");
    EXPECT_NE(warnings.front().strings[4].find(" UTC"), std::string::npos) << warnings.front();
    // It waits: the service stays as Windows left it.
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 1");
    EXPECT_EQ(GuardState(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(GuardServiceTest, StopsWellWithinTheLimitAndLeavesNothingBehindWhenRemoved) {
    {
        const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        const ServiceHandle service(::OpenServiceW(manager.Get(), kGuard, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(service) << ::GetLastError();
        SERVICE_STATUS status{};
        ASSERT_TRUE(::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) << ::GetLastError();
        // The service manager's limit for a stop is 20 seconds.
        EXPECT_TRUE(WaitFor(std::chrono::seconds(20), [] { return GuardState() == SERVICE_STOPPED; }));
        ASSERT_TRUE(::DeleteService(service.Get())) << ::GetLastError();
    }  // removed once the last handle to it is closed
    // No handle of the guard keeps its program in place.
    EXPECT_TRUE(WaitFor(std::chrono::seconds(10), [] {
        return ::DeleteFileW(Environment(L"KESTRAVA_GUARD_PROGRAM").c_str()) != FALSE;
    })) << ::GetLastError();
    EXPECT_EQ(StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StoredNoAutoUpdate(), "REG_DWORD 1");
    // Its state went with its service.
    HKEY parameters = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, 0, KEY_QUERY_VALUE, &parameters));
    EXPECT_EQ(GuardJson(), R"("guard": {"installed": false, "running": false, "put_backs": 0, "last_put_back": null},)");
}

}  // namespace
}  // namespace kestrava
