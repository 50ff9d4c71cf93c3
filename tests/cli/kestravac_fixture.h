// The machine state a kestravac test starts from, put back afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/cli/kestravac_runner.h"
#include "tests/support/system_state.h"

namespace kestrava::test {

// Gives command line tests a shared base that stops a test in SetUp when the update service is
// missing, and lets it choose its own starting policy and service start type through Prepare.
// Prepare reports the step that failed, so it belongs inside an ASSERT_TRUE.
inline PolicyValues Dwords(DWORD noAutoUpdate, DWORD options, DWORD noReboot) {
    return {DwordValue(noAutoUpdate), DwordValue(options), DwordValue(noReboot)};
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class KestravacTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(UpdateServiceExists()); }

    // nullopt policy: no policy key at all.
    static ::testing::AssertionResult Prepare(const std::optional<PolicyValues>& policy, DWORD startType) {
        // Deleted even when new values follow, so nothing from an earlier step mixes with them.
        if (!DeletePolicyKey()) {
            return ::testing::AssertionFailure() << "could not delete the policy key";
        }
        if (policy && !SetPolicyValues(*policy)) {
            return ::testing::AssertionFailure() << "could not write the policy values";
        }
        if (!SetServiceStartType(startType)) {
            return ::testing::AssertionFailure() << "could not set the start type";
        }
        return ::testing::AssertionSuccess();
    }

private:
    // Lives from before SetUp until after the test body.
    MachineChangeGuard m_machineGuard;
};

}  // namespace kestrava::test
