// Enter and Escape as the dialog manager delivers them: Enter on any focused
// control runs the apply and keeps the window, Escape closes it untouched.
#include "tests/e2e/e2e_fixture.h"

#include "res/resource.h"

namespace kestrava::e2e {
namespace {

struct EnterCase {
    const char* name;
    MachineState machine;
    int focusedControl;
    bool enables;
};

// Test names and messages show the row's name, not its bytes.
void PrintTo(const EnterCase& row, std::ostream* out) {
    *out << row.name;
}

class E2eEnterKey : public KestravaE2eTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(E2eEnterKey, RunsTheApplyAndKeepsTheWindowOpen) {
    const EnterCase& row = GetParam();
    ASSERT_TRUE(PrepareAndStart(row.machine));
    KestravaApp& app = App();
    ASSERT_EQ(app.ReadState(), Offering(row.enables));

    ASSERT_TRUE(app.Focus(row.focusedControl));
    ASSERT_TRUE(app.PressKey(VK_RETURN));
    MessageBoxContent message;
    ASSERT_TRUE(app.AnswerMessageBox(message));

    EXPECT_EQ(message.text, row.enables ? "Successfully Enabled 'Windows Automatic Updates' on your system."
                                        : "Successfully Disabled 'Windows Automatic Updates' on your system.");
    EXPECT_EQ(test::ReadPolicyValue("NoAutoUpdate"), test::DwordValue(row.enables ? 0 : 1));
    ASSERT_TRUE(app.IsRunning());
    EXPECT_TRUE(::IsWindowVisible(app.Dialog()));
    EXPECT_EQ(app.ReadState(), Offering(!row.enables));
}

INSTANTIATE_TEST_SUITE_P(
    FocusedControls, E2eEnterKey,
    ::testing::Values(EnterCase{"OnDisableRadio", kFreshMachine, IDC_DISABLE_RADIO, false},
                      EnterCase{"OnEnableRadio", kUpdatesOff, IDC_ENABLE_RADIO, true},
                      EnterCase{"OnNoRestartCheckBox", kUpdatesOff, IDC_NO_RESTART_CHECK, true},
                      // The focus is in the combo box's edit field.
                      EnterCase{"OnOptionsComboBox", kUpdatesOff, IDC_OPTIONS_COMBO, true}),
    [](const ::testing::TestParamInfo<EnterCase>& testCase) { return std::string(testCase.param.name); });

using E2eEscapeKey = KestravaE2eTest;

TEST_F(E2eEscapeKey, ClosesTheProgramAndChangesNothing) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    KestravaApp& app = App();
    // Choices that an apply would write.
    ASSERT_TRUE(app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED));
    ASSERT_TRUE(app.ClickToCheckState(IDC_NO_RESTART_CHECK, BST_UNCHECKED));

    ASSERT_TRUE(app.Focus(IDC_ENABLE_RADIO));
    ASSERT_TRUE(app.PressKey(VK_ESCAPE));
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_TRUE(app.EndedNormally());

    EXPECT_FALSE(test::PolicyKeyExists());
    EXPECT_EQ(test::GetServiceStartType(), std::optional<DWORD>(SERVICE_DEMAND_START));
}

}  // namespace
}  // namespace kestrava::e2e
