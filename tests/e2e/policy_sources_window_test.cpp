// The window on a machine where Group Policy or an MDM policy sets these
// settings too: the success message says who will put which values back,
// and the status tip says so while the conflict lasts.
#include "tests/e2e/e2e_fixture.h"

#include <string>

#include "res/resource.h"
#include "tests/e2e/status_display.h"
#include "tests/e2e/user_input.h"
#include "tests/support/policy_sources_state.h"
#include "tests/support/registry_pol_bytes.h"

namespace kestrava::e2e {
namespace {

constexpr char kEnabledTip[] = "Current AutoUpdate Status: ENABLED";
// Disabled by an apply or kUpdatesOff: the service is disabled too.
const std::string kDisabledTip = "Current AutoUpdate Status: DISABLED" + std::string(kServiceDisabledTip);
// Starts with its own line break, so it can be appended straight to a status line.
constexpr char kGroupPolicyTip[] = "\r\nGroup Policy on this machine sets other values and will put its own back.";

// Narrows the folder one character at a time, which keeps the path intact only while it is plain
// ASCII. A folder of C:\Windows\System32 gives
// C:\Windows\System32\GroupPolicy\Machine\Registry.pol, the path expected in the message.
std::string LocalFile() {
    const std::wstring folder = test::SystemFolder();
    return std::string(folder.begin(), folder.end()) + "\\GroupPolicy\\Machine\\Registry.pol";
}

class E2ePolicySources : public KestravaE2eTest {
protected:
    // As fixture members, both guards exist before a test body writes any policy and are destroyed
    // after it, even when an ASSERT_ leaves the body early.
    test::SystemFileGuard m_localFile{test::kLocalPolicyFile};
    test::RegistryTreeGuard m_policyManager{test::kPolicyManagerPath};
};

// The policy file is written before the program starts, so the conflict already shows in the first
// tip. Disabling then has to succeed and still warn: the file's NoAutoUpdate 0 contradicts the
// values just applied.
TEST_F(E2ePolicySources, DisablingUnderALocalPolicyThatTurnsUpdatesOnSaysItWillNotLast) {
    ASSERT_TRUE(m_localFile.Write(test::RegistryPolBytes({test::AuDword("NoAutoUpdate", 0)})));
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND status = App().Control(IDC_STATUS_BUTTON);
    // The file writes a value the policy key lacks: a conflict already.
    EXPECT_EQ(TipShownOver(App(), status), kEnabledTip + std::string(kGroupPolicyTip));

    // In these tests each reading of the tip is followed by this move, so the pointer does not
    // stay over the status button for the next click or the end of the test.
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    App().ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(App().AnswerMessageBox(message));
    EXPECT_EQ(message.text, "Successfully Disabled 'Windows Automatic Updates' on your system.\n\nThe local Group "
                            "Policy (" + LocalFile() + ") sets NoAutoUpdate 0, and Group Policy will put its own "
                            "values back when it applies again.");
    EXPECT_EQ(message.icon, MessageBoxIcon::Warning);

    // Applied all the same, and shown so.
    EXPECT_EQ(test::ReadPolicyValues(),
              (test::PolicyValues{test::DwordValue(1), test::DwordValue(1), test::DwordValue(1)}));
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_EQ(App().ReadState(), Offering(true));
    // Built from its parts because kDisabledTip has no room for the policy line, which comes
    // between the status and the service line.
    EXPECT_EQ(TipShownOver(App(), status),
              "Current AutoUpdate Status: DISABLED" + std::string(kGroupPolicyTip) + kServiceDisabledTip);
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

// One run of the program passes through agreement, conflict and agreement again. The file says
// NoAutoUpdate 1 throughout and only the program's own setting changes, so the tip and message
// must be worked out afresh after each click.
TEST_F(E2ePolicySources, AnAgreeingLocalPolicyLeavesTheMessageAndTipAsEver) {
    ASSERT_TRUE(m_localFile.Write(test::RegistryPolBytes({test::AuDword("NoAutoUpdate", 1)})));
    ASSERT_TRUE(PrepareAndStart(kUpdatesOff));
    const HWND status = App().Control(IDC_STATUS_BUTTON);
    EXPECT_EQ(TipShownOver(App(), status), kDisabledTip);

    // Enabling goes against it...
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    App().ClickActionButton();
    MessageBoxContent enabled;
    ASSERT_TRUE(App().AnswerMessageBox(enabled));
    // Only the icon is compared here; the text is printed if that fails.
    EXPECT_EQ(enabled.icon, MessageBoxIcon::Warning) << enabled.text;
    EXPECT_EQ(TipShownOver(App(), status), kEnabledTip + std::string(kGroupPolicyTip));

    // ...disabling agrees: the plain success, and the tip without the line.
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    App().ClickActionButton();
    MessageBoxContent disabled;
    ASSERT_TRUE(App().AnswerMessageBox(disabled));
    // Compares the whole text, so an added paragraph about a policy would fail the test, not just
    // a wrong first sentence.
    EXPECT_EQ(disabled.text, "Successfully Disabled 'Windows Automatic Updates' on your system.");
    EXPECT_EQ(disabled.icon, MessageBoxIcon::Information);
    EXPECT_EQ(TipShownOver(App(), status), kDisabledTip);
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

// Unlike Group Policy, which puts its values back later, the MDM value is described as winning at
// once, so both the message and the tip are worded differently. This test writes no Registry.pol,
// and the exact comparisons leave no place for a Group Policy line.
TEST_F(E2ePolicySources, EnablingUnderAnMdmPolicyThatTurnsUpdatesOffNamesIt) {
    ASSERT_TRUE(test::SetRegistryDword(test::kMdmUpdatePath, L"AllowAutoUpdate", 5));
    ASSERT_TRUE(PrepareAndStart(kUpdatesOff));
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    App().ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(App().AnswerMessageBox(message));
    EXPECT_EQ(message.text, "Successfully Enabled 'Windows Automatic Updates' on your system.\n\nThe MDM policy "
                            "(HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update) sets AllowAutoUpdate "
                            "5 (automatic updates off), and Windows Update follows it whatever the registry policy "
                            "says.");
    EXPECT_EQ(message.icon, MessageBoxIcon::Warning);
    // The warning does not hold the change back: the service is switched to automatic start
    // although the MDM value remains.
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_AUTO_START);
    // No service line follows the policy line here, since the service is no longer disabled.
    EXPECT_EQ(TipShownOver(App(), App().Control(IDC_STATUS_BUTTON)),
              kEnabledTip + std::string("\r\nThe MDM policy on this machine sets other values, and Windows Update "
                                        "follows it."));
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

}  // namespace
}  // namespace kestrava::e2e
