// The fixture every end-to-end test starts from: the machine state it sets
// up is put back afterwards, and the program is ended if a test leaves it
// running (members go in reverse order: program, service, policy).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/kestrava_app_driver.h"
#include "tests/support/system_state.h"

namespace kestrava::e2e {

inline constexpr char kEnableCaption[] = "Enable AutoUpdate";
inline constexpr char kDisableCaption[] = "Disable AutoUpdate";

// What the machine holds before the program starts.
struct MachineState {
    std::optional<DWORD> noAutoUpdate;  // nothing: no policy key at all
    std::optional<DWORD> startType;     // nothing: no "wuauserv" service
};

inline constexpr MachineState kFreshMachine{std::nullopt, SERVICE_DEMAND_START};
inline constexpr MachineState kUpdatesOff{1, SERVICE_DISABLED};

inline std::ostream& operator<<(std::ostream& out, const MachineState& state) {
    out << "{NoAutoUpdate ";
    if (state.noAutoUpdate) {
        out << *state.noAutoUpdate;
    } else {
        out << "absent (no key)";
    }
    out << ", wuauserv ";
    if (state.startType) {
        out << "start type " << *state.startType;
    } else {
        out << "missing";
    }
    return out << "}";
}

// The window right after it opened, offering `enable` (or right after a
// click of that radio button): options enabled only with "Enable", the
// option preselected at index 1 and the no-restart box checked.
inline DialogState Offering(bool enable) {
    DialogState state;
    state.enableChecked = enable;
    state.disableChecked = !enable;
    state.actionCaption = enable ? kEnableCaption : kDisableCaption;
    state.noRestartChecked = true;
    state.noRestartEnabled = enable;
    state.optionSelection = 1;
    state.optionsEnabled = enable;
    return state;
}

class KestravaE2eTest : public ::testing::Test {
protected:
    ::testing::AssertionResult Prepare(const MachineState& state) {
        if (!test::DeletePolicyKey()) {
            return ::testing::AssertionFailure() << "could not delete the policy key";
        }
        if (state.noAutoUpdate && !test::SetPolicyValue("NoAutoUpdate", test::DwordValue(*state.noAutoUpdate))) {
            return ::testing::AssertionFailure() << "could not write NoAutoUpdate";
        }
        if (!state.startType) {
            m_removedService.emplace();
            if (!m_removedService->Removed() || test::UpdateServiceExists()) {
                return ::testing::AssertionFailure() << "could not delete the wuauserv service";
            }
        } else if (!test::SetServiceStartType(*state.startType)) {
            return ::testing::AssertionFailure() << "could not set the start type of wuauserv";
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult PrepareAndStart(const MachineState& state) {
        if (auto prepared = Prepare(state); !prepared) {
            return prepared;
        }
        return m_app.Start();
    }

    KestravaApp& App() { return m_app; }

private:
    test::MachineChangeGuard m_machineGuard;
    std::optional<test::ServiceRemovalGuard> m_removedService;
    KestravaApp m_app;
};

}  // namespace kestrava::e2e
