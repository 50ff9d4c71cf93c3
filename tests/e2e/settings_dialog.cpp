/*
 * Drives the settings dialog of the running program from the test's process and reads its controls
 * back as a SettingsView. Both ways of opening it end in WaitUntilShown, which stores the window
 * in m_dialog; the other methods work on that handle, so one of these calls has to come first.
 * Changes are mostly posted to the program's thread, after which the code polls until the controls
 * show the result and calls Settle. Apply goes on into AnswerMessageBox, which returns once the
 * dialog takes input again. Tests compare Read with the views that NothingSetView and
 * HoldSomeControls build.
 */
#include "tests/e2e/settings_dialog.h"

#include "res/resource.h"
#include "tests/cli/controls_read_back.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/system_menu.h"
#include "tests/e2e/user_input.h"
#include "tests/support/policy_sources_state.h"
#include "tests/support/registry_tree.h"
#include "update/controls/update_controls.h"

namespace kestrava::e2e {

namespace {

// The window class Windows gives to dialogs in general, message boxes among them, so
// FindSettingsDialog has to compare the caption as well.
constexpr char kDialogClass[] = "#32770";

// Gives -1 when the control does not answer in time. That equals neither BST_UNCHECKED (0) nor
// BST_CHECKED (1), so SetChecked cannot take a silent control for one already in the wanted state.
int CheckStateOf(HWND control) {
    const std::optional<LRESULT> state = SendBounded(control, BM_GETCHECK);
    return state ? static_cast<int>(*state) : -1;
}

// Returns an empty string when the list does not answer, when nothing is selected (CB_GETCURSEL
// then gives a negative index) or when the item is too long for the buffer.
std::string SelectedItem(HWND combo) {
    const std::optional<LRESULT> index = SendBounded(combo, CB_GETCURSEL);
    if (!index || *index < 0) {
        return {};
    }
    // Sent wide: the text of a cross-process CB_GETLBTEXT comes back as
    // Unicode (an ANSI call would get its first character only).
    wchar_t text[128] = {};
    // CB_GETLBTEXT is not told how large the buffer is, so the length is asked first. It leaves
    // out the closing null: 127 characters still fit into the 128, while 128 would write past the
    // end.
    if (::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(*index), 0) >= 128) {
        return {};
    }
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(*index), reinterpret_cast<LPARAM>(text));
    return ToUtf8(text);
}

}  // namespace

// Compares the label and note texts too, not only the settings. A field added to SettingsView has
// to be added here, or EXPECT_EQ would pass over a difference in it.
bool SettingsView::operator==(const SettingsView& other) const {
    return paused == other.paused && pauseDays == other.pauseDays && until == other.until &&
           deferFeature == other.deferFeature && featureDays == other.featureDays &&
           deferQuality == other.deferQuality && qualityDays == other.qualityDays &&
           driversExcluded == other.driversExcluded && pinned == other.pinned && product == other.product &&
           release == other.release && notes == other.notes;
}

// GoogleTest prints both views through this operator when an EXPECT_EQ fails, so a ticked pause of
// 10 days reads as "[x] pause 10 days" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SettingsView& view) {
    const auto box = [](bool checked) { return checked ? "[x] " : "[ ] "; };
    return out << "{" << box(view.paused) << "pause " << view.pauseDays << " days, \"" << view.until << "\"; "
               << box(view.deferFeature) << "feature " << view.featureDays << "; " << box(view.deferQuality)
               << "quality " << view.qualityDays << "; " << box(view.driversExcluded) << "drivers out; "
               << box(view.pinned) << "stay on \"" << view.product << "\" \"" << view.release << "\"; notes \""
               << view.notes << "\"}";
}

// The boxes stay unticked and the release and notes empty, as SettingsView starts out. The day
// counts are the upper ends of the ranges the dialog accepts: 35, 365 and 30. The date is worked
// out at the call, so a view holds for that day only.
SettingsView NothingSetView() {
    SettingsView view;
    view.pauseDays = "35";
    view.until = "until " + test::LocalDateFromToday(35);
    view.featureDays = "365";
    view.qualityDays = "30";
    view.product = "Windows 11";
    return view;
}

::testing::AssertionResult HoldSomeControls(SettingsView& shown) {
    // The whole key is deleted before anything is written, so that no value left from earlier adds
    // to what the dialog shows. The chain stops at the first write that fails.
    const std::wstring path = test::Widen(kControlsKeyPath);
    // A pause runs 35 days from its start date, so a start 25 days ago leaves 35 - 25 = 10 days,
    // the count and date expected below.
    const std::wstring start = test::Widen(test::LocalDateFromToday(-25).c_str());
    if (!test::DeleteRegistryTree(path) || !test::SetRegistryString(path, L"PauseFeatureUpdatesStartTime", start) ||
        !test::SetRegistryString(path, L"PauseQualityUpdatesStartTime", start) ||
        !test::SetRegistryDword(path, L"DeferQualityUpdates", 1) ||
        !test::SetRegistryDword(path, L"DeferQualityUpdatesPeriodInDays", 7) ||
        !test::SetRegistryDword(path, L"ExcludeWUDriversInQualityUpdate", 1) ||
        !test::SetRegistryDword(path, L"TargetReleaseVersion", 1) ||
        !test::SetRegistryString(path, L"ProductVersion", L"Windows 10") ||
        !test::SetRegistryString(path, L"TargetReleaseVersionInfo", L"22H2")) {
        return ::testing::AssertionFailure() << "could not write the controls";
    }
    // Only what was written above differs from the empty machine. No feature deferral is written,
    // so its box stays clear and its entry keeps "365".
    shown = NothingSetView();
    shown.paused = true;
    shown.pauseDays = "10";
    shown.until = "until " + test::LocalDateFromToday(10);
    shown.deferQuality = true;
    shown.qualityDays = "7";
    shown.driversExcluded = true;
    shown.pinned = true;
    shown.product = "Windows 10";
    shown.release = "22H2";
    return ::testing::AssertionSuccess();
}

HWND FindSettingsDialog(const KestravaApp& app) {
    for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
        // All three conditions are needed: a hidden window, a message box or the main dialog must
        // not be taken for the settings dialog.
        if (::IsWindowVisible(window) && ClassNameOf(window) == kDialogClass && WindowText(window) == kSettingsCaption) {
            return window;
        }
    }
    return nullptr;
}

::testing::AssertionResult SettingsDialog::WaitUntilShown() {
    // The search stores its result in m_dialog on every try. A handle from an earlier opening is
    // replaced that way, so one SettingsDialog can open the dialog several times.
    if (!WaitUntil([&] { return (m_dialog = FindSettingsDialog(m_app)) != nullptr; })) {
        return ::testing::AssertionFailure() << "no \"" << kSettingsCaption << "\" dialog appeared";
    }
    // What the machine holds is read off the window's thread; Apply takes
    // input once it is shown.
    if (!WaitUntil([&] { return ::IsWindowEnabled(Control(IDOK)) != FALSE; })) {
        return ::testing::AssertionFailure() << "the dialog never showed what the machine holds (Apply stays disabled)";
    }
    return Settle();
}

::testing::AssertionResult SettingsDialog::Settle() const {
    // WM_NULL asks nothing of the window. An answer shows that its thread is handling messages and
    // not stuck.
    if (!SendBounded(m_dialog, WM_NULL)) {
        return ::testing::AssertionFailure() << "the settings dialog does not answer";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SettingsDialog::OpenFromLink() {
    if (!ClickAt(CentreOf(m_app.Control(IDC_SETTINGS_LINK)))) {
        return ::testing::AssertionFailure() << "the Settings link could not be clicked";
    }
    return WaitUntilShown();
}

::testing::AssertionResult SettingsDialog::OpenFromSystemMenu() {
    // "Update settings..." stands above "About Kestrava...", the last item.
    const ::testing::AssertionResult chosen =
        ChooseFromSystemMenu(m_app, 2, [&] { return FindSettingsDialog(m_app) != nullptr; });
    if (!chosen) {
        return chosen;
    }
    // The condition above only saw that a dialog exists. This call stores its handle and waits
    // until Apply is enabled.
    return WaitUntilShown();
}

// Day counts are kept as text, so that a view holds exactly what the entries show, such as an
// empty entry or a number out of range.
SettingsView SettingsDialog::Read() const {
    SettingsView view;
    view.paused = CheckStateOf(Control(IDC_PAUSE_BUTTON)) == BST_CHECKED;
    view.pauseDays = WindowText(Control(IDC_PAUSE_DAYS));
    view.until = WindowText(Control(IDC_PAUSE_UNTIL));
    view.deferFeature = CheckStateOf(Control(IDC_DEFER_FEATURE_CHECK)) == BST_CHECKED;
    view.featureDays = WindowText(Control(IDC_DEFER_FEATURE_DAYS));
    view.deferQuality = CheckStateOf(Control(IDC_DEFER_QUALITY_CHECK)) == BST_CHECKED;
    view.qualityDays = WindowText(Control(IDC_DEFER_QUALITY_DAYS));
    view.driversExcluded = CheckStateOf(Control(IDC_DRIVERS_CHECK)) == BST_CHECKED;
    view.pinned = CheckStateOf(Control(IDC_PIN_CHECK)) == BST_CHECKED;
    view.product = SelectedItem(Control(IDC_PIN_PRODUCT));
    view.release = WindowText(Control(IDC_PIN_RELEASE));
    view.notes = WindowText(Control(IDC_SETTINGS_NOTES));
    return view;
}

::testing::AssertionResult SettingsDialog::SetChecked(int id, bool checked) {
    const int wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    // A click toggles the box, so it is sent off only when the state differs; clicking a box that
    // is already right would turn it the wrong way.
    if (CheckStateOf(Control(id)) != wanted) {
        ::PostMessageW(Control(id), BM_CLICK, 0, 0);
    }
    if (!WaitUntil([&] { return CheckStateOf(Control(id)) == wanted; })) {
        return ::testing::AssertionFailure() << "control " << id << " has check state " << CheckStateOf(Control(id))
                                             << " after a click, expected " << wanted;
    }
    return Settle();
}

::testing::AssertionResult SettingsDialog::TypeInto(int id, const std::string& text) {
    const HWND entry = Control(id);
    // An entry takes input only while its box is ticked, so callers use SetChecked on the box
    // first.
    if (!::IsWindowEnabled(entry)) {
        return ::testing::AssertionFailure() << "entry " << id << " takes no input";
    }
    ::PostMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(entry), TRUE);
    // The focus change was posted and happens later on the program's thread, so typing waits until
    // the entry has the focus.
    if (!WaitUntil([&] { return FocusOfThreadOwning(m_dialog) == entry; })) {
        return ::testing::AssertionFailure() << "entry " << id << " did not get the focus";
    }
    // The focus selects the whole text; what is typed replaces it.
    SendBounded(entry, EM_SETSEL, 0, -1);
    // The cast to unsigned char keeps a byte above 127 from being widened as a negative number
    // into a wrong character code.
    for (const char c : text) {
        ::PostMessageW(entry, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    // With no characters to type nothing would replace the selected text, so Delete removes it.
    if (text.empty()) {
        ::PostMessageW(entry, WM_KEYDOWN, VK_DELETE, 1);
    }
    // Compares the whole text, so a character the entry did not accept, or old text left standing,
    // ends in the failure below.
    if (!WaitUntil([&] { return WindowText(entry) == text; })) {
        return ::testing::AssertionFailure() << "entry " << id << " shows \"" << WindowText(entry)
                                             << "\" after typing \"" << text << "\"";
    }
    return Settle();
}

::testing::AssertionResult SettingsDialog::ChooseProduct(const std::string& product) {
    const HWND combo = Control(IDC_PIN_PRODUCT);
    ::PostMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
    if (!WaitUntil([&] { return FocusOfThreadOwning(m_dialog) == combo; })) {
        return ::testing::AssertionFailure() << "the product list did not get the focus";
    }
    // At most two steps up and then two down, stopping at the wanted product. That reaches every
    // item of a list of up to three from any start: from the middle one, Up goes to the first, the
    // second Up stays there, and the two Downs go to the second and third.
    for (int step = 0; step < 4 && SelectedItem(combo) != product; ++step) {
        PostKeyPress(combo, step < 2 ? VK_UP : VK_DOWN);
        Settle();
    }
    if (SelectedItem(combo) != product) {
        return ::testing::AssertionFailure() << "the product list shows \"" << SelectedItem(combo) << "\", not \""
                                             << product << "\"";
    }
    return Settle();
}

::testing::AssertionResult SettingsDialog::Apply(MessageBoxContent& content) {
    ::PostMessageW(Control(IDOK), BM_CLICK, 0, 0);
    // The click was posted, not sent: a sent click returns only when its handler does, which could
    // hold up the test while the message box waits for its answer.
    return AnswerMessageBox(content);
}

::testing::AssertionResult SettingsDialog::AnswerMessageBox(MessageBoxContent& content) {
    HWND box = nullptr;
    // The box can be found before its text is in place, so both are waited for; otherwise
    // ReadMessageBox could return an empty text.
    if (!WaitUntil([&] {
            box = FindMessageBox(m_app.ProcessId(), m_dialog);
            return box != nullptr && !WindowText(::GetDlgItem(box, 0xFFFF)).empty();
        })) {
        return ::testing::AssertionFailure() << "no message box with a text appeared";
    }
    // Has to come before the box is dismissed, since its controls go with it.
    content = ReadMessageBox(box);
    if (auto dismissed = DismissMessageBox(box); !dismissed) {
        return dismissed;
    }
    if (!WaitUntil([&] { return ::IsWindowEnabled(Control(IDOK)) != FALSE; })) {
        return ::testing::AssertionFailure() << "the dialog does not take input again after Apply";
    }
    return Settle();
}

::testing::AssertionResult SettingsDialog::CloseWithEscape() {
    // A key press goes to the control that has the focus; the dialog itself gets it only when none
    // has.
    const HWND focus = FocusOfThreadOwning(m_dialog);
    PostKeyPress(focus != nullptr ? focus : m_dialog, VK_ESCAPE);
    // Destroyed and hidden both count as closed.
    if (!WaitUntil([&] { return !::IsWindow(m_dialog) || !::IsWindowVisible(m_dialog); })) {
        return ::testing::AssertionFailure() << "the settings dialog is still open after Escape";
    }
    // The main dialog is disabled while the settings dialog is open. Waiting for it to be enabled
    // lets a caller open the dialog again straight away.
    if (!WaitUntil([&] { return ::IsWindowEnabled(m_app.Dialog()) != FALSE; })) {
        return ::testing::AssertionFailure() << "the main dialog stays disabled after the settings dialog closed";
    }
    return m_app.Settle();
}

}  // namespace kestrava::e2e
