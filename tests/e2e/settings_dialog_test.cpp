// The "Update settings" dialog as a person meets it: opened from the
// "Settings" link and from the system menu, each control applied and read
// back with reg.exe, a refused write, another owner's Group Policy, and
// input out of range refused with nothing written.
#include "tests/e2e/settings_dialog.h"

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/cli/controls_read_back.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/support/key_dacl_guard.h"
#include "tests/support/policy_sources_state.h"
#include "tests/support/registry_pol_bytes.h"
#include "tests/support/registry_tree.h"
#include "update/controls/update_controls.h"

namespace kestrava::e2e {
namespace {

using test::LocalDateFromToday;
using test::RegQuery;

// Key as a registry.pol file names it: relative to its hive, so without HKLM.
constexpr char kControlsPolKey[] = "Software\\Policies\\Microsoft\\Windows\\WindowsUpdate";

std::wstring ControlsPath() {
    return test::Widen(kControlsKeyPath);
}

// Shared base of the tests here. It starts the program on a machine with none of the controls set,
// and reads them through reg.exe, so that the program's own reading is not what vouches for its
// writing.
class E2eSettings : public KestravaE2eTest {
protected:
    // No control set; the policy and the service as `state` says.
    ::testing::AssertionResult StartWithoutControls(const MachineState& state = kFreshMachine) {
        if (!test::DeleteRegistryTree(ControlsPath())) {
            return ::testing::AssertionFailure() << "could not delete the WindowsUpdate key";
        }
        // The program starts only after the key is gone, so it cannot pick up a value left by an
        // earlier test.
        return PrepareAndStart(state);
    }

    // The values of the controls as reg.exe reads them.
    static std::vector<std::string> ControlsByRegQuery() {
        // One string for each name, in the order of kControlValueNames, such as
        // "DeferQualityUpdates REG_DWORD 0x1", or the name followed by "absent". A compared list
        // therefore also shows a value that should not be there.
        std::vector<std::string> values;
        for (const char* name : kControlValueNames) {
            values.push_back(std::string(name) + " " + RegQuery(name));
        }
        return values;
    }
};

// Opens the dialog both ways with one SettingsDialog object and expects the same view and the same
// owner each time.
TEST_F(E2eSettings, LinkAndSystemMenuOpenTheSameDialogShowingWhatTheMachineHolds) {
    ASSERT_TRUE(StartWithoutControls());
    SettingsDialog settings(App());

    ASSERT_TRUE(settings.OpenFromLink());
    EXPECT_EQ(settings.Read(), NothingSetView());
    // Modal, owned by the main dialog.
    EXPECT_EQ(::GetWindow(settings.Window(), GW_OWNER), App().Dialog());
    EXPECT_FALSE(::IsWindowEnabled(App().Dialog()));
    // Each entry takes input while its box is ticked.
    EXPECT_FALSE(::IsWindowEnabled(settings.Control(IDC_PAUSE_DAYS)));
    EXPECT_FALSE(::IsWindowEnabled(settings.Control(IDC_PIN_RELEASE)));
    ASSERT_TRUE(settings.CloseWithEscape());

    // The first dialog has to be closed by now: the main dialog takes no input while it is open.
    ASSERT_TRUE(settings.OpenFromSystemMenu());
    EXPECT_EQ(settings.Read(), NothingSetView());
    EXPECT_EQ(::GetWindow(settings.Window(), GW_OWNER), App().Dialog());
    ASSERT_TRUE(settings.CloseWithEscape());

    // Closing changed nothing, and the program runs on.
    EXPECT_TRUE(App().IsRunning());
    // The key was deleted before the start, so a tree that can be saved now would mean that
    // opening or closing the dialog wrote something.
    EXPECT_FALSE(test::SaveRegistryTree(ControlsPath()).has_value());
}

// Sets a pause and removes it again in one opening of the dialog, so what it shows after each
// Apply comes from reading the machine afresh, not from being opened.
TEST_F(E2eSettings, PauseTenDaysThenResume) {
    ASSERT_TRUE(StartWithoutControls());
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromLink());

    // The box comes before the number, because the entry is disabled until the pause is ticked and
    // TypeInto refuses a disabled entry.
    ASSERT_TRUE(settings.SetChecked(IDC_PAUSE_BUTTON, true));
    ASSERT_TRUE(settings.TypeInto(IDC_PAUSE_DAYS, "10"));
    // The label follows the typed number before anything is applied.
    EXPECT_EQ(settings.Read().until, "until " + LocalDateFromToday(10));
    MessageBoxContent message;
    ASSERT_TRUE(settings.Apply(message));
    EXPECT_EQ(message.caption, "Kestrava");
    EXPECT_EQ(message.text, "Updates paused until " + LocalDateFromToday(10) + ".");
    EXPECT_EQ(message.icon, MessageBoxIcon::Information);
    // Windows pauses 35 days from the start date: 10 days from today.
    EXPECT_EQ(RegQuery("PauseFeatureUpdatesStartTime"), "REG_SZ " + LocalDateFromToday(-25));
    // Feature and quality updates each have their own start date; a pause has to write both with
    // the same day.
    EXPECT_EQ(RegQuery("PauseQualityUpdatesStartTime"), "REG_SZ " + LocalDateFromToday(-25));
    // The dialog stays open and shows what the machine now holds.
    SettingsView paused = NothingSetView();
    // Only the pause differs from the empty machine, so the comparison also shows that the other
    // controls were left alone.
    paused.paused = true;
    paused.pauseDays = "10";
    paused.until = "until " + LocalDateFromToday(10);
    EXPECT_EQ(settings.Read(), paused);

    ASSERT_TRUE(settings.SetChecked(IDC_PAUSE_BUTTON, false));
    ASSERT_TRUE(settings.Apply(message));
    EXPECT_EQ(message.text, "Updates resumed: the pause was removed.");
    // Resuming deletes the values instead of emptying them.
    EXPECT_EQ(RegQuery("PauseFeatureUpdatesStartTime"), "absent");
    EXPECT_EQ(RegQuery("PauseQualityUpdatesStartTime"), "absent");
    // Unticked, the count is back at the longest pause.
    EXPECT_EQ(settings.Read(), NothingSetView());
    ASSERT_TRUE(settings.CloseWithEscape());
}

// Applies several controls with one press of Apply, then takes one of them off to see that the
// rest stay.
TEST_F(E2eSettings, DeferralsDriversAndAPinAreAppliedTogetherAndEachReadBack) {
    ASSERT_TRUE(StartWithoutControls());
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromSystemMenu());

    // Each box is ticked before its entry is filled in, as the entries take no input otherwise.
    ASSERT_TRUE(settings.SetChecked(IDC_DEFER_FEATURE_CHECK, true));
    ASSERT_TRUE(settings.TypeInto(IDC_DEFER_FEATURE_DAYS, "90"));
    ASSERT_TRUE(settings.SetChecked(IDC_DEFER_QUALITY_CHECK, true));
    ASSERT_TRUE(settings.TypeInto(IDC_DEFER_QUALITY_DAYS, "7"));
    ASSERT_TRUE(settings.SetChecked(IDC_DRIVERS_CHECK, true));
    ASSERT_TRUE(settings.SetChecked(IDC_PIN_CHECK, true));
    // A new pin stands at "Windows 11", so another product has to be chosen to show that the list
    // is read when applying.
    ASSERT_TRUE(settings.ChooseProduct("Windows 10"));
    ASSERT_TRUE(settings.TypeInto(IDC_PIN_RELEASE, "22H2"));
    MessageBoxContent message;
    ASSERT_TRUE(settings.Apply(message));
    // One line for each kind of control that changed; both deferrals share a line, and the pause,
    // which was not touched, has none.
    EXPECT_EQ(message.text,
              "Deferral set: feature updates deferred 90 days, quality updates 7 days.\n"
              "Drivers are kept out of quality updates.\n"
              "Staying on Windows 10 22H2.");
    // The untouched pause values are listed too, to show that they stay absent. reg.exe prints
    // numbers in hexadecimal: 90 days is 0x5a (5 * 16 + 10).
    EXPECT_EQ(ControlsByRegQuery(), (std::vector<std::string>{
                                        "PauseFeatureUpdatesStartTime absent",
                                        "PauseQualityUpdatesStartTime absent",
                                        "DeferFeatureUpdates REG_DWORD 0x1",
                                        "DeferFeatureUpdatesPeriodInDays REG_DWORD 0x5a",
                                        "DeferQualityUpdates REG_DWORD 0x1",
                                        "DeferQualityUpdatesPeriodInDays REG_DWORD 0x7",
                                        "ExcludeWUDriversInQualityUpdate REG_DWORD 0x1",
                                        "TargetReleaseVersion REG_DWORD 0x1",
                                        "ProductVersion REG_SZ Windows 10",
                                        "TargetReleaseVersionInfo REG_SZ 22H2",
                                    }));

    // One deferral taken off: only its two values go.
    ASSERT_TRUE(settings.SetChecked(IDC_DEFER_QUALITY_CHECK, false));
    ASSERT_TRUE(settings.Apply(message));
    // The message gives the deferral that remains. Drivers and the pin did not change and are not
    // mentioned.
    EXPECT_EQ(message.text, "Deferral set: feature updates deferred 90 days.");
    EXPECT_EQ(RegQuery("DeferQualityUpdates"), "absent");
    EXPECT_EQ(RegQuery("DeferQualityUpdatesPeriodInDays"), "absent");
    // The other deferral and the pin still hold what the first Apply wrote.
    EXPECT_EQ(RegQuery("DeferFeatureUpdatesPeriodInDays"), "REG_DWORD 0x5a");
    EXPECT_EQ(RegQuery("TargetReleaseVersionInfo"), "REG_SZ 22H2");

    // Applying again with nothing changed says so and writes nothing.
    ASSERT_TRUE(settings.Apply(message));
    EXPECT_EQ(message.text, "Unchanged: the machine was already in this state.");
    ASSERT_TRUE(settings.CloseWithEscape());
}

// Takes away the right to write once the dialog is open, asks for three changes at once, and
// expects an error message, the same registry values and the dialog back at its first view.
TEST_F(E2eSettings, ARefusedWriteShowsTheRefusalAndChangesNothing) {
    ASSERT_TRUE(test::DeleteRegistryTree(ControlsPath()));
    // Written before the program starts, so that there is a stored state the refused changes could
    // damage.
    ASSERT_TRUE(test::SetRegistryDword(ControlsPath(), L"DeferFeatureUpdates", 1));
    ASSERT_TRUE(test::SetRegistryDword(ControlsPath(), L"DeferFeatureUpdatesPeriodInDays", 30));
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromLink());
    // Kept from before any change is made, to be compared with the dialog after the refusal.
    const SettingsView shown = settings.Read();
    EXPECT_TRUE(shown.deferFeature);
    EXPECT_EQ(shown.featureDays, "30");

    // Read before the key is locked, as the state that has to survive.
    const std::vector<std::string> before = ControlsByRegQuery();
    // The key as a user without administrator rights meets it: readable,
    // not writable.
    test::KeyDaclGuard denial(ControlsPath(), L"D:P(A;;KR;;;WD)");
    // The descriptor has a single entry, which grants Everyone (WD) read access to the key (KR); P
    // keeps inherited entries out, so none of them can grant writing. Reading has to go on working
    // for the dialog and for reg.exe.
    ASSERT_TRUE(denial.Set());

    ASSERT_TRUE(settings.SetChecked(IDC_PAUSE_BUTTON, true));
    ASSERT_TRUE(settings.SetChecked(IDC_DRIVERS_CHECK, true));
    // Changes a value that exists (30 to 60), while the two ticks above ask for values that do not
    // exist yet.
    ASSERT_TRUE(settings.TypeInto(IDC_DEFER_FEATURE_DAYS, "60"));
    MessageBoxContent message;
    ASSERT_TRUE(settings.Apply(message));
    EXPECT_EQ(message.text,
              "Failed to change the update controls: the policy HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\"
              "WindowsUpdate could not be changed (access denied). Make sure you have Administrator permissions and "
              "try again. The policy was left as it was.");
    EXPECT_EQ(message.icon, MessageBoxIcon::Error);

    // Nothing changed, and the dialog shows the machine as it is.
    EXPECT_EQ(ControlsByRegQuery(), before);
    // The ticks and the typed 60 are gone: after the refusal the dialog shows the stored 30 days
    // again.
    EXPECT_EQ(settings.Read(), shown);
    ASSERT_TRUE(settings.CloseWithEscape());
}

// Puts a quality deferral into the local Group Policy file and expects the dialog to name that
// file twice: in its notes on opening, and in the warning after a differing value is applied.
TEST_F(E2eSettings, AGroupPolicyThatSetsOtherDaysIsNamedAsTheOtherOwner) {
    test::SystemFileGuard localFile{test::kLocalPolicyFile};
    test::RegistryTreeGuard policyManager{test::kPolicyManagerPath};
    // The file is written before the program starts. Each entry gives key, value name, registry
    // type (4 is REG_DWORD) and data: a deferral that is on, with 10 days.
    ASSERT_TRUE(localFile.Write(test::RegistryPolBytes({
        {kControlsPolKey, "DeferQualityUpdates", 4, test::PolDword(1)},
        {kControlsPolKey, "DeferQualityUpdatesPeriodInDays", 4, test::PolDword(10)},
    })));
    const std::wstring wide = localFile.Path();
    // Narrows one character at a time, which holds for a path made of ASCII characters.
    const std::string file(wide.begin(), wide.end());
    // Deletes the values in the registry but not the policy file, so the two sources differ from
    // the start.
    ASSERT_TRUE(StartWithoutControls());
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromLink());
    const std::string owner = "The local Group Policy (" + file + ") sets DeferQualityUpdates 1, "
                              "DeferQualityUpdatesPeriodInDays 10";
    // Searches for the sentence instead of comparing the whole text, since the notes may say more;
    // the view is printed if it is missing.
    EXPECT_NE(settings.Read().notes.find(owner), std::string::npos) << settings.Read();

    ASSERT_TRUE(settings.SetChecked(IDC_DEFER_QUALITY_CHECK, true));
    // 4 days against the 10 in the file. The box is ticked as the file has it, so only the number
    // of days conflicts.
    ASSERT_TRUE(settings.TypeInto(IDC_DEFER_QUALITY_DAYS, "4"));
    MessageBoxContent message;
    ASSERT_TRUE(settings.Apply(message));
    // Only the value that now differs from the file.
    EXPECT_EQ(message.text, "Deferral set: quality updates deferred 4 days.\n\nThe local Group Policy (" + file +
                                ") sets DeferQualityUpdatesPeriodInDays 10, and Group Policy will put its own values "
                                "back when it applies again.");
    // A warning, not an error: the change was made, but may not last.
    EXPECT_EQ(message.icon, MessageBoxIcon::Warning);
    // Applied all the same, as kestravac does (its exit 7).
    EXPECT_EQ(RegQuery("DeferQualityUpdatesPeriodInDays"), "REG_DWORD 0x4");
    ASSERT_TRUE(settings.CloseWithEscape());
}

// A deferral someone else stored beyond its range is shown as it is, with
// the status note, and does not stand in the way of another change.
TEST_F(E2eSettings, AValueOutOfRangeIsShownAsItIsWithItsNote) {
    // Stores 730 days, twice the upper end of 365, directly in the registry, as the dialog itself
    // would refuse to enter it.
    ASSERT_TRUE(test::DeleteRegistryTree(ControlsPath()));
    ASSERT_TRUE(test::SetRegistryDword(ControlsPath(), L"DeferFeatureUpdates", 1));
    ASSERT_TRUE(test::SetRegistryDword(ControlsPath(), L"DeferFeatureUpdatesPeriodInDays", 730));
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromLink());
    const SettingsView shown = settings.Read();
    EXPECT_TRUE(shown.deferFeature);
    // Neither cut down to 365 nor left empty.
    EXPECT_EQ(shown.featureDays, "730");
    EXPECT_EQ(shown.notes, "\"DeferFeatureUpdatesPeriodInDays\" is 730, outside the documented 0 to 365 days: "
                           "Windows may ignore it.");

    // A change that has nothing to do with the deferral. Typing 366 into the entry is refused in
    // IsRefusedAndNothingIsWritten, but a stored number nobody touched must not block Apply.
    ASSERT_TRUE(settings.SetChecked(IDC_DRIVERS_CHECK, true));
    MessageBoxContent message;
    ASSERT_TRUE(settings.Apply(message));
    // rfind with position 0 can match only at the start, so this checks what the message begins
    // with and leaves open what follows the blank line.
    EXPECT_EQ(message.text.rfind("Drivers are kept out of quality updates.\n\n", 0), 0u) << message.text;
    // 0x2da is 2 * 256 + 13 * 16 + 10 = 730: the stored value was neither corrected nor removed.
    EXPECT_EQ(RegQuery("DeferFeatureUpdatesPeriodInDays"), "REG_DWORD 0x2da");
    EXPECT_EQ(RegQuery("ExcludeWUDriversInQualityUpdate"), "REG_DWORD 0x1");
    ASSERT_TRUE(settings.CloseWithEscape());
}

// As in the main window: Enter on the focused link opens the dialog, Tab
// walks the controls that take input in order and comes back round, a
// mnemonic ticks its box, Enter in an entry applies, Escape closes.
TEST_F(E2eSettings, TheKeyboardReachesEveryControl) {
    // Preparing and starting are separate calls here, because the controls have to be written
    // after the machine is prepared and before the program runs.
    ASSERT_TRUE(Prepare(kFreshMachine));
    SettingsView shown;
    ASSERT_TRUE(HoldSomeControls(shown));
    ASSERT_TRUE(App().Start());
    ASSERT_TRUE(App().Focus(IDC_SETTINGS_LINK));
    ASSERT_TRUE(App().PressKey(VK_RETURN));
    SettingsDialog settings(App());
    // The Enter key opened the dialog, so neither opening method has stored its handle; without
    // this call settings would have no window to work on.
    ASSERT_TRUE(settings.WaitUntilShown());
    EXPECT_EQ(settings.Read(), shown);
    // Asks afresh at each call, since the focus moves with every key.
    const auto focus = [&] { return FocusOfThreadOwning(settings.Window()); };
    // The walk below counts from the pause button, so it starts only when the focus is there.
    ASSERT_TRUE(WaitUntil([&] { return focus() == settings.Control(IDC_PAUSE_BUTTON); }))
        << "the pause button has not the focus once the dialog shows the machine";

    // The feature deferral is not ticked: its entry takes no input.
    const std::vector<int> order{IDC_PAUSE_DAYS,    IDC_DEFER_FEATURE_CHECK, IDC_DEFER_QUALITY_CHECK,
                                 IDC_DEFER_QUALITY_DAYS, IDC_DRIVERS_CHECK, IDC_PIN_CHECK,
                                 IDC_PIN_PRODUCT,   IDC_PIN_RELEASE,         IDOK,
                                 IDCANCEL,          IDC_PAUSE_BUTTON};
    // Eleven presses of Tab: ten to the other controls and the last one back to the pause button,
    // which proves that the walk is a closed round.
    for (const int id : order) {
        ASSERT_TRUE(PostKeyPress(focus(), VK_TAB));
        EXPECT_TRUE(WaitUntil([&] {
            const HWND now = focus();
            // Part of a control, such as the inner window of a combo box, can have the focus in
            // its place, so a child counts as well.
            return now == settings.Control(id) || ::IsChild(settings.Control(id), now);
        })) << "Tab did not bring the focus to control " << id << "; it is on " << ::GetDlgCtrlID(focus());
    }

    // Alt+D: "Keep &drivers out of quality updates".
    ::PostMessageW(focus(), WM_SYSCHAR, 'd', 1 << 29);
    // Bit 29 of the message's last parameter says that Alt is held down. HoldSomeControls had the
    // box ticked, so state 0 (unticked) shows that the mnemonic toggled it.
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(settings.Control(IDC_DRIVERS_CHECK), BM_GETCHECK, 0, 0) == 0; }))
        << "Alt+D did not clear the drivers box";
    // Alt+P: the pause button, a shade button of the check-box kind.
    ::PostMessageW(focus(), WM_SYSCHAR, 'p', 1 << 29);
    // The pause was held too, with 10 days left, so the same key turns it off. Nothing is written
    // until Enter is pressed below.
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(settings.Control(IDC_PAUSE_BUTTON), BM_GETCHECK, 0, 0) == 0; }))
        << "Alt+P did not release the pause button";

    ASSERT_TRUE(settings.TypeInto(IDC_DEFER_QUALITY_DAYS, "9"));
    // Enter in the entry stands in for pressing Apply.
    ASSERT_TRUE(PostKeyPress(settings.Control(IDC_DEFER_QUALITY_DAYS), VK_RETURN));
    MessageBoxContent message;
    // Calls AnswerMessageBox and not Apply, which would click the button a second time.
    ASSERT_TRUE(settings.AnswerMessageBox(message));
    // Three changes came together: the pause and the driver exclusion cleared by mnemonics, and
    // the quality deferral typed from 7 to 9. The pin to Windows 10 22H2 stayed as it was and is
    // not mentioned.
    EXPECT_EQ(message.text, "Updates resumed: the pause was removed.\nDeferral set: quality updates deferred 9 "
                            "days.\nDrivers come with quality updates again.");
    EXPECT_EQ(RegQuery("PauseQualityUpdatesStartTime"), "absent");
    EXPECT_EQ(RegQuery("DeferQualityUpdatesPeriodInDays"), "REG_DWORD 0x9");
    // Clearing the box removes the value; it does not store 0.
    EXPECT_EQ(RegQuery("ExcludeWUDriversInQualityUpdate"), "absent");
    ASSERT_TRUE(settings.CloseWithEscape());
}

// One refused input: the box that enables the entry, the entry itself, the text typed into it and
// the whole message expected. The name becomes part of the test's name.
struct OutOfRangeCase {
    const char* name;
    int check;  // the box to tick first
    int entry;
    const char* typed;
    const char* refusal;
};

// GoogleTest finds this function by its name and prints a case through it; otherwise a failure
// would show the bytes of the struct.
void PrintTo(const OutOfRangeCase& row, std::ostream* out) {
    *out << row.name;
}

// Adds the parameter to the fixture, so that the cases can use StartWithoutControls as well as
// GetParam.
class E2eSettingsOutOfRange : public E2eSettings, public ::testing::WithParamInterface<OutOfRangeCase> {};

// Runs once for each case below. A valid change goes along with the bad input, to show that
// everything is checked before the first value is written.
TEST_P(E2eSettingsOutOfRange, IsRefusedAndNothingIsWritten) {
    const OutOfRangeCase& row = GetParam();
    ASSERT_TRUE(StartWithoutControls());
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromLink());
    // Another change asked with it is not made either.
    ASSERT_TRUE(settings.SetChecked(IDC_DRIVERS_CHECK, true));
    // Ticking the box enables the entry that is typed into next.
    ASSERT_TRUE(settings.SetChecked(row.check, true));
    ASSERT_TRUE(settings.TypeInto(row.entry, row.typed));
    MessageBoxContent message;
    ASSERT_TRUE(settings.Apply(message));
    EXPECT_EQ(message.text, row.refusal);
    // Warning sets input to be corrected apart from a failed write, which shows the Error icon.
    EXPECT_EQ(message.icon, MessageBoxIcon::Warning);
    EXPECT_FALSE(test::SaveRegistryTree(ControlsPath()).has_value()) << "something was written";
    // The entry keeps what was typed and has the focus, to be put right.
    EXPECT_EQ(WindowText(settings.Control(row.entry)), row.typed);
    // The focus is checked after the message box is gone, when the user would go on typing.
    EXPECT_EQ(FocusOfThreadOwning(settings.Window()), settings.Control(row.entry));
    ASSERT_TRUE(settings.CloseWithEscape());
}

// The numbers lie outside the ranges named in the messages: 0 and 40 for a pause of 1 to 35 days,
// 366 for 0 to 365 and 31 for 0 to 30. Zero is tried only for the pause, as both deferrals accept
// it. "24X2" has the length of a release but an X where 24H2 has its H. The function at the end
// names each test after its case; GoogleTest needs these names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Entries, E2eSettingsOutOfRange,
    ::testing::Values(
        OutOfRangeCase{"Pause40", IDC_PAUSE_BUTTON, IDC_PAUSE_DAYS, "40",
                       "Pause updates for: use whole days from 1 to 35 (not \"40\"). Nothing was applied."},
        OutOfRangeCase{"Pause0", IDC_PAUSE_BUTTON, IDC_PAUSE_DAYS, "0",
                       "Pause updates for: use whole days from 1 to 35 (not \"0\"). Nothing was applied."},
        OutOfRangeCase{"Feature366", IDC_DEFER_FEATURE_CHECK, IDC_DEFER_FEATURE_DAYS, "366",
                       "Defer feature updates by: use whole days from 0 to 365 (not \"366\"). Nothing was applied."},
        OutOfRangeCase{"Quality31", IDC_DEFER_QUALITY_CHECK, IDC_DEFER_QUALITY_DAYS, "31",
                       "Defer quality updates by: use whole days from 0 to 30 (not \"31\"). Nothing was applied."},
        OutOfRangeCase{"Release24X2", IDC_PIN_CHECK, IDC_PIN_RELEASE, "24X2",
                       "Stay on: use a release such as 24H2 (not \"24X2\"). Nothing was applied."}),
    [](const ::testing::TestParamInfo<OutOfRangeCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace kestrava::e2e
