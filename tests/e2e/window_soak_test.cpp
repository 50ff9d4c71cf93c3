// A long session with the real window: hundreds of applies, switching
// updates on (with each behaviour in turn) and off, every effect read back
// from the registry and the service manager, and the program's handles, GDI
// and USER objects counted as it goes. After a warm-up the counts stay flat.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/process_resources.h"
#include "tests/support/programs_under_test.h"

namespace kestrava::e2e {
namespace {

constexpr int kWarmUpApplies = 10;
constexpr int kApplies = 300;
constexpr int kReleaseApplies = 100;  // the short soak of the release files
constexpr int kSampleEvery = 50;
// Room for what Wine itself may hold a little longer now and then; a leak
// of one object per apply would be hundreds.
constexpr DWORD kSlack = 4;

constexpr char kEnabledText[] = "Successfully Enabled 'Windows Automatic Updates' on your system.";
constexpr char kDisabledText[] = "Successfully Disabled 'Windows Automatic Updates' on your system.";

class WindowSoakTest : public KestravaE2eTest {
protected:
    // One apply as a person makes it; the effect is read back and checked.
    // Even numbers switch updates on with behaviour (n / 2) % 3, odd ones off.
    ::testing::AssertionResult Apply(int n) {
        KestravaApp& app = App();
        const bool enable = n % 2 == 0;
        const int option = (n / 2) % 3;
        if (enable) {
            if (auto clicked = app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED); !clicked) return clicked;
            if (auto selected = app.SelectComboItem(IDC_OPTIONS_COMBO, option); !selected) return selected;
        } else if (auto clicked = app.ClickToCheckState(IDC_DISABLE_RADIO, BST_CHECKED); !clicked) {
            return clicked;
        }
        app.ClickActionButton();
        MessageBoxContent message;
        if (auto answered = app.AnswerMessageBox(message); !answered) return answered;
        if (message.text != (enable ? kEnabledText : kDisabledText)) {
            return ::testing::AssertionFailure() << "apply " << n << ": message \"" << message.text << "\"";
        }

        const test::PolicyValues expected{test::DwordValue(enable ? 0 : 1),
                                          test::DwordValue(enable ? static_cast<DWORD>(option + 2) : 1),
                                          test::DwordValue(1)};
        if (const test::PolicyValues read = test::ReadPolicyValues(); read != expected) {
            return ::testing::AssertionFailure() << "apply " << n << ": policy read back wrong";
        }
        ++m_readsChecked;
        const DWORD startType = enable ? SERVICE_AUTO_START : SERVICE_DISABLED;
        if (test::GetServiceStartType() != std::optional<DWORD>(startType)) {
            return ::testing::AssertionFailure() << "apply " << n << ": service start type read back wrong";
        }
        ++m_readsChecked;
        return ::testing::AssertionSuccess();
    }

    ProcessResources Count() { return ReadProcessResources(App().Process(), App().ProcessId()); }

    // Reported, not checked again: each read-back that fails ends the test
    // at its apply's ASSERT, so the count can only be complete by then.
    int m_readsChecked = 0;
};

// Counts at the end may not exceed those after the warm-up by more than the slack.
void ExpectFlat(const char* name, const std::optional<DWORD>& start, const std::optional<DWORD>& end) {
    ASSERT_EQ(start.has_value(), end.has_value()) << name;
    if (start) {
        EXPECT_LE(*end, *start + kSlack) << name << " grew from " << *start << " to " << *end;
    }
}

TEST_F(WindowSoakTest, ThreeHundredAppliesLeakNothingAndReadBackRight) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const ProcessResources opened = Count();
    for (int n = 0; n < kWarmUpApplies; ++n) {
        ASSERT_TRUE(Apply(n));
    }
    const ProcessResources warm = Count();
    std::vector<ProcessResources> samples{warm};
    const int applies = test::SoakRounds(kApplies, kReleaseApplies);
    for (int n = 0; n < applies; ++n) {
        ASSERT_TRUE(Apply(kWarmUpApplies + n));
        if ((n + 1) % kSampleEvery == 0) {
            samples.push_back(Count());
        }
    }
    const ProcessResources& end = samples.back();

    std::printf("window soak: %d applies after %d warm-up applies, %d read-backs checked\n", applies,
                kWarmUpApplies, m_readsChecked);
    std::printf("  at start      %s\n", ::testing::PrintToString(opened).c_str());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::printf("  after %4d    %s\n", kWarmUpApplies + static_cast<int>(i) * kSampleEvery,
                    ::testing::PrintToString(samples[i]).c_str());
    }
    ExpectFlat("handles", warm.handles, end.handles);
    ExpectFlat("kernel handles listed", warm.kernelHandles, end.kernelHandles);
    ExpectFlat("GDI objects", warm.gdiObjects, end.gdiObjects);
    ExpectFlat("GDI table entries", warm.gdiTableEntries, end.gdiTableEntries);
    ExpectFlat("USER objects", warm.userObjects, end.userObjects);
    EXPECT_EQ(end.windows, warm.windows);
    // Handles and GDI objects must be counted one way or the other (Wine
    // reports neither through the documented calls), or this test sees nothing.
    EXPECT_TRUE(warm.handles || warm.kernelHandles);
    EXPECT_TRUE(warm.gdiObjects || warm.gdiTableEntries);
}

}  // namespace
}  // namespace kestrava::e2e
