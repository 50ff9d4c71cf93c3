// What a screen reader gets from every control of the main dialog, asked in
// this process through OLEACC (Wine answers a screen reader in another
// process with E_NOINTERFACE): a true name and role for each, the status
// display named by the current verdict and kept in step with it.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>

#include "app/morvane_dlg.h"
#include "framework/accessible.h"
#include "res/resource.h"
#include "tests/app/main_dialog_runner.h"
#include "tests/support/accessible_client.h"

namespace {

using kestrava::test::AccessibleAnswer;
using kestrava::test::AskAccessible;
using kestrava::test::RunMainDialog;
using kestrava::test::RunSettingsDialog;

std::string TextOf(HWND window) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(MainDialogAccessibility, EveryControlHasATrueNameAndRole) {
    struct Row {
        int id;
        long role;
        const char* name;  // null: the control's own text
        const char* action;
    };
    const Row rows[] = {
        {IDC_HELP_LINK, ROLE_SYSTEM_LINK, "Help", "Jump"},
        {IDC_ABOUT_LINK, ROLE_SYSTEM_LINK, "About", "Jump"},
        {IDC_NOTICE_LINK, ROLE_SYSTEM_LINK, "", "Jump"},
        {IDC_ACTION_BUTTON, ROLE_SYSTEM_PUSHBUTTON, nullptr, "Press"},
    };
    RunMainDialog([&](HWND dialog) {
        for (const Row& row : rows) {
            const HWND control = ::GetDlgItem(dialog, row.id);
            const AccessibleAnswer answer = AskAccessible(control);
            ASSERT_TRUE(answer.found) << row.id;
            EXPECT_EQ(answer.name, row.name != nullptr ? row.name : TextOf(control)) << row.id;
            EXPECT_EQ(answer.role, row.role) << row.id;
            EXPECT_EQ(answer.defaultAction, row.action) << row.id;
        }
        // The links with text take the focus; the empty notice does not.
        EXPECT_NE(AskAccessible(::GetDlgItem(dialog, IDC_HELP_LINK)).state & STATE_SYSTEM_FOCUSABLE, 0);
        EXPECT_EQ(AskAccessible(::GetDlgItem(dialog, IDC_NOTICE_LINK)).state & STATE_SYSTEM_FOCUSABLE, 0);
        // The action button is the dialog's default button.
        EXPECT_NE(AskAccessible(::GetDlgItem(dialog, IDC_ACTION_BUTTON)).state & STATE_SYSTEM_DEFAULT, 0);

        // The standard controls answer through the system's own proxies,
        // named by their text. (Wine 8's proxy calls them all "client"
        // (ROLE_SYSTEM_CLIENT); Windows' proxies know the button kinds.)
        for (const int id : {IDC_ENABLE_RADIO, IDC_DISABLE_RADIO, IDC_NO_RESTART_CHECK}) {
            const HWND control = ::GetDlgItem(dialog, id);
            EXPECT_EQ(AskAccessible(control).name, TextOf(control)) << id;
        }
    });
}

TEST(MainDialogAccessibility, TheStatusDisplayIsNamedByTheVerdictItShows) {
    RunMainDialog([&](HWND dialog) {
        auto* window = dynamic_cast<CMorvaneDlg*>(kestrava::Window::FromHandle(dialog));
        ASSERT_NE(window, nullptr);
        const HWND status = ::GetDlgItem(dialog, IDC_STATUS_BUTTON);
        // As after an apply that switched updates off, then on.
        window->ShowAutoUpdateStatus(FALSE);
        AccessibleAnswer answer = AskAccessible(status);
        EXPECT_EQ(answer.name, "Current AutoUpdate Status: DISABLED");
        EXPECT_EQ(answer.role, ROLE_SYSTEM_PUSHBUTTON);
        window->ShowAutoUpdateStatus(TRUE);
        answer = AskAccessible(status);
        EXPECT_EQ(answer.name, "Current AutoUpdate Status: ENABLED");
        EXPECT_EQ(answer.state & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE), STATE_SYSTEM_FOCUSABLE);
    });
}

// The "Update settings" dialog: its own controls by their captions, and the
// entries, the up-down control and the product list, which have no text of
// their own that says what they are for, by the names the dialog gives them.
TEST(SettingsDialogAccessibility, EveryControlHasATrueNameAndRole) {
    struct Row {
        int id;
        long role;
        const char* name;
    };
    const Row rows[] = {
        {IDC_PAUSE_BUTTON, ROLE_SYSTEM_CHECKBUTTON, "Pause updates for"},
        {IDC_PAUSE_DAYS, ROLE_SYSTEM_TEXT, "Pause updates for, days"},
        {IDC_PAUSE_SPIN, ROLE_SYSTEM_SPINBUTTON, "Pause updates for, days"},
        {IDC_DEFER_FEATURE_DAYS, ROLE_SYSTEM_TEXT, "Defer feature updates by, days"},
        {IDC_DEFER_QUALITY_DAYS, ROLE_SYSTEM_TEXT, "Defer quality updates by, days"},
        {IDC_PIN_PRODUCT, ROLE_SYSTEM_COMBOBOX, "Stay on, product"},
        {IDC_PIN_RELEASE, ROLE_SYSTEM_TEXT, "Stay on, release"},
        {IDOK, ROLE_SYSTEM_PUSHBUTTON, "Apply"},
        {IDCANCEL, ROLE_SYSTEM_PUSHBUTTON, "Close"},
    };
    RunSettingsDialog([&](HWND dialog) {
        for (const Row& row : rows) {
            const AccessibleAnswer answer = AskAccessible(::GetDlgItem(dialog, row.id));
            ASSERT_TRUE(answer.found) << row.id;
            EXPECT_EQ(answer.name, row.name) << row.id;
            EXPECT_EQ(answer.role, row.role) << row.id;
        }
        // Apply is the default button; an entry whose box is not ticked
        // takes no input, and says so.
        EXPECT_NE(AskAccessible(::GetDlgItem(dialog, IDOK)).state & STATE_SYSTEM_DEFAULT, 0);
        EXPECT_EQ(AskAccessible(::GetDlgItem(dialog, IDC_PIN_RELEASE)).state & STATE_SYSTEM_UNAVAILABLE,
                  ::IsWindowEnabled(::GetDlgItem(dialog, IDC_PIN_RELEASE)) ? 0 : STATE_SYSTEM_UNAVAILABLE);
        // The standard check boxes answer through the system's own proxy,
        // named by their text without its mnemonic mark.
        for (const int id : {IDC_DEFER_FEATURE_CHECK, IDC_DEFER_QUALITY_CHECK, IDC_DRIVERS_CHECK, IDC_PIN_CHECK}) {
            const HWND control = ::GetDlgItem(dialog, id);
            EXPECT_EQ(AskAccessible(control).name, kestrava::WithoutMnemonic(TextOf(control))) << id;
        }
    });
}

}  // namespace
