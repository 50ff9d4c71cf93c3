// What the guard's tests under the service manager share: the prefix's
// event trace (tests/guard/guard_prefix.sh), the Windows Update service and
// the policy as the tests set and read them, the guard's own service.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/event_trace.h"

namespace kestrava::guard_test {

std::wstring Environment(const wchar_t* name);

// Every ReportEventW call of the prefix so far, and those with one ID.
std::string ReadTrace();
std::vector<e2e::TracedEvent> EventsWithId(std::uint32_t id);

// The Start value the service manager keeps in wuauserv's key: read apart
// from the guard's own way of reading.
DWORD StoredStartType();
// What the Medic service does: the start type changed through the service
// manager.
::testing::AssertionResult SetStartType(DWORD dwStartType);
// NoAutoUpdate as a REG_DWORD, or removed (null).
::testing::AssertionResult SetNoAutoUpdate(const DWORD* value);

// The guard's service status as the service manager has it (state 0: no
// such service).
SERVICE_STATUS_PROCESS GuardStatus();

// Polls condition until it holds or limit has passed: for a change some
// other process must make.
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

// The guard registered as the package registers it (own process, SYSTEM,
// automatic start, its path quoted) and started; stopped and removed when
// this goes.
class RegisteredGuard {
public:
    explicit RegisteredGuard(const std::wstring& program);
    ~RegisteredGuard();
    RegisteredGuard(const RegisteredGuard&) = delete;
    RegisteredGuard& operator=(const RegisteredGuard&) = delete;

    // Whether it was registered and StartService accepted it.
    ::testing::AssertionResult Started() const { return m_started; }

private:
    ::testing::AssertionResult m_started = ::testing::AssertionFailure() << "not registered";
};

}  // namespace kestrava::guard_test
