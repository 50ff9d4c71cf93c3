// The status tip says what is in effect beside the switch: the update
// controls' summary while any is set, and what a disabled service costs,
// read as the window opens and again after an apply.
#include "tests/e2e/e2e_fixture.h"

#include <string>

#include "res/resource.h"
#include "tests/e2e/status_display.h"
#include "tests/e2e/user_input.h"
#include "tests/support/policy_sources_state.h"

namespace kestrava::e2e {
namespace {

constexpr wchar_t kControlsPath[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate";

using E2eInEffectTip = KestravaE2eTest;

TEST_F(E2eInEffectTip, TheStatusTipSummarisesTheControlsAndWhatADisabledServiceCosts) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    // Set by someone else before the window opens.
    ASSERT_TRUE(test::SetRegistryDword(kControlsPath, L"DeferFeatureUpdates", 1));
    ASSERT_TRUE(test::SetRegistryDword(kControlsPath, L"DeferFeatureUpdatesPeriodInDays", 30));
    ASSERT_TRUE(test::SetRegistryDword(kControlsPath, L"ExcludeWUDriversInQualityUpdate", 1));
    ASSERT_TRUE(App().Start());
    const HWND status = App().Control(IDC_STATUS_BUTTON);
    EXPECT_EQ(TipShownOver(App(), status),
              "Current AutoUpdate Status: ENABLED\r\nUpdates: automatic; feature updates deferred 30 days; drivers "
              "excluded");

    // Disabling leaves the controls and disables the service: both lines.
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    App().ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(App().AnswerMessageBox(message));
    EXPECT_EQ(message.text, "Successfully Disabled 'Windows Automatic Updates' on your system.");
    EXPECT_EQ(TipShownOver(App(), status),
              "Current AutoUpdate Status: DISABLED\r\nUpdates: off; feature updates deferred 30 days; drivers "
              "excluded" + std::string(kServiceDisabledTip));
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

}  // namespace
}  // namespace kestrava::e2e
