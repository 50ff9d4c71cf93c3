// One apply as a person makes it: choices in the window, the action button,
// the message box, and the effect read back from the registry and the
// service manager.
#include "tests/e2e/e2e_fixture.h"

#include <array>

#include "res/resource.h"
#include "tests/cli/machine_guards.h"
#include "tests/e2e/status_display.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {
namespace {

constexpr char kEnabledText[] = "Successfully Enabled 'Windows Automatic Updates' on your system.";
constexpr char kDisabledText[] = "Successfully Disabled 'Windows Automatic Updates' on your system.";
constexpr char kServiceNotEnabledText[] =
    "Automatic Updates were enabled in the policy, but the Windows Update service could not be set to start "
    "automatically. Make sure you have Administrator permissions and try again.";
constexpr char kServiceNotDisabledText[] =
    "Automatic Updates were disabled in the policy, but the Windows Update service could not be disabled. Make "
    "sure you have Administrator permissions and try again.";

struct ApplyCase {
    const char* name;
    MachineState machine;
    // The user's choices.
    bool enable;
    int optionIndex;
    bool noRestart;
    // What must follow.
    const char* messageText;
    MessageBoxIcon messageIcon;
    std::array<DWORD, 3> written;  // NoAutoUpdate, AUOptions, NoAutoRebootWithLoggedOnUsers
    std::optional<DWORD> startTypeAfter;
    bool offersEnableAfter;
};

// The options can only be changed while "Enable" is selected, so a person
// selects it first when an option has to change, then the action.
::testing::AssertionResult Choose(KestravaApp& app, bool enable, int optionIndex, bool noRestart) {
    const int noRestartState = noRestart ? BST_CHECKED : BST_UNCHECKED;
    const bool optionsChange = app.ComboSelection(IDC_OPTIONS_COMBO) != optionIndex ||
                               app.CheckState(IDC_NO_RESTART_CHECK) != noRestartState;
    if (optionsChange) {
        if (auto clicked = app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED); !clicked) {
            return clicked;
        }
        if (auto selected = app.SelectComboItem(IDC_OPTIONS_COMBO, optionIndex); !selected) {
            return selected;
        }
        if (app.CheckState(IDC_NO_RESTART_CHECK) != noRestartState) {
            if (auto clicked = app.ClickToCheckState(IDC_NO_RESTART_CHECK, noRestartState); !clicked) {
                return clicked;
            }
        }
    }
    return app.ClickToCheckState(enable ? IDC_ENABLE_RADIO : IDC_DISABLE_RADIO, BST_CHECKED);
}

DialogState WithChoices(DialogState state, int optionIndex, bool noRestart) {
    state.optionSelection = optionIndex;
    state.noRestartChecked = noRestart;
    return state;
}

// Test names and messages show the row's name, not its bytes.
void PrintTo(const ApplyCase& row, std::ostream* out) {
    *out << row.name;
}

class E2eApply : public KestravaE2eTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(E2eApply, WritesThePolicyAndServiceAndOffersTheOpposite) {
    const ApplyCase& row = GetParam();
    SCOPED_TRACE(::testing::Message() << "machine " << row.machine);
    ASSERT_TRUE(PrepareAndStart(row.machine));
    KestravaApp& app = App();

    ASSERT_TRUE(Choose(app, row.enable, row.optionIndex, row.noRestart));
    ASSERT_EQ(app.ReadState(), WithChoices(Offering(row.enable), row.optionIndex, row.noRestart));

    app.ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(app.AnswerMessageBox(message));
    EXPECT_EQ(message.caption, "Kestrava");
    EXPECT_EQ(message.text, row.messageText);
    EXPECT_EQ(message.icon, row.messageIcon);
    EXPECT_EQ(message.buttons.size(), 1u);

    const test::PolicyValues expected{test::DwordValue(row.written[0]), test::DwordValue(row.written[1]),
                                      test::DwordValue(row.written[2])};
    EXPECT_EQ(test::ReadPolicyValues(), expected);
    EXPECT_EQ(test::GetServiceStartType(), row.startTypeAfter);

    // The window stays open and offers the opposite, keeping the choices.
    ASSERT_TRUE(app.IsRunning());
    EXPECT_EQ(app.ReadState(), WithChoices(Offering(row.offersEnableAfter), row.optionIndex, row.noRestart));
}

constexpr auto kInformation = MessageBoxIcon::Information;
constexpr auto kWarning = MessageBoxIcon::Warning;
constexpr MachineState kFreshNoService{std::nullopt, std::nullopt};
constexpr MachineState kUpdatesOffNoService{1, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Choices, E2eApply,
    ::testing::Values(
        ApplyCase{"DisableKeepingTheBoxChecked", kFreshMachine, false, 1, true, kDisabledText, kInformation,
                  {1, 1, 1}, SERVICE_DISABLED, true},
        // The box is greyed while "Disable" is selected; its state still counts.
        ApplyCase{"DisableWithTheBoxUnchecked", kFreshMachine, false, 1, false, kDisabledText, kInformation,
                  {1, 1, 0}, SERVICE_DISABLED, true},
        ApplyCase{"EnableDownloadLetMeInstall", kUpdatesOff, true, 1, true, kEnabledText, kInformation, {0, 3, 1},
                  SERVICE_AUTO_START, false},
        ApplyCase{"EnableLetMeChoose", kUpdatesOff, true, 0, false, kEnabledText, kInformation, {0, 2, 0},
                  SERVICE_AUTO_START, false},
        ApplyCase{"EnableFullyAutomatic", kUpdatesOff, true, 2, true, kEnabledText, kInformation, {0, 4, 1},
                  SERVICE_AUTO_START, false},
        // Without the service the policy is still written, the user is
        // warned, and the status shown is read back from the system:
        // NoAutoUpdate=1 just written reads as off...
        ApplyCase{"DisableWithoutTheService", kFreshNoService, false, 1, true, kServiceNotDisabledText, kWarning,
                  {1, 1, 1}, std::nullopt, true},
        // ...and NoAutoUpdate=0 with an unreadable service as on.
        ApplyCase{"EnableWithoutTheService", kUpdatesOffNoService, true, 1, true, kServiceNotEnabledText,
                  kWarning, {0, 3, 1}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<ApplyCase>& testCase) { return std::string(testCase.param.name); });

using E2eRefusedApply = KestravaE2eTest;

// The policy key as a user without administrator rights meets it: readable,
// not writable. The window says so and changes nothing, on the machine or on
// the screen.
TEST_F(E2eRefusedApply, ShowsTheErrorAndChangesNothing) {
    const test::PolicyValues before{test::DwordValue(1), test::DwordValue(1), test::DwordValue(0)};
    ASSERT_TRUE(Prepare(kUpdatesOff));
    ASSERT_TRUE(test::SetPolicyValues(before));
    test::PolicyWriteDenial denial;
    ASSERT_TRUE(denial.Denied());
    KestravaApp& app = App();
    ASSERT_TRUE(app.Start());

    ASSERT_TRUE(MovePointerTo(RestingPointOf(app.Dialog())));
    const DialogState stateBefore = app.ReadState();
    ASSERT_EQ(stateBefore, Offering(true));
    const auto statusBefore = CaptureStatusDisplay(app);
    ASSERT_TRUE(statusBefore.has_value());
    const std::string tipBefore = TipShownOver(app, app.Control(IDC_STATUS_BUTTON));
    ASSERT_EQ(tipBefore, "Current AutoUpdate Status: DISABLED" + std::string(kServiceDisabledTip));
    ASSERT_TRUE(StatusBackAtRest(app, *statusBefore));

    app.ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(app.AnswerMessageBox(message));
    EXPECT_EQ(message.caption, "Kestrava");
    EXPECT_EQ(message.text,
              "Failed to Enable Automatic Updates due to insufficient rights. Make sure you have Administrator "
              "permissions and try again.");
    EXPECT_EQ(message.icon, MessageBoxIcon::Error);

    EXPECT_EQ(test::ReadPolicyValues(), before);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_EQ(app.ReadState(), stateBefore);
    EXPECT_TRUE(StatusShownAsBefore(app, *statusBefore));
    EXPECT_EQ(TipShownOver(app, app.Control(IDC_STATUS_BUTTON)), tipBefore);
}

}  // namespace
}  // namespace kestrava::e2e
