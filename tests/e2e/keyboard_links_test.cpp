// The window as a keyboard user meets it: Tab reaches every control that
// takes input, the links included, in order; Enter and Space on a focused
// link open it (through the desktop shell); F1 opens Help.
#include <cctype>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/about_box.h"
#include "tests/e2e/address_opening.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/remote_window.h"

namespace kestrava::e2e {
namespace {

bool IsSameOrChildOf(HWND window, HWND control) {
    return window != nullptr && (window == control || ::IsChild(control, window));
}

using E2eKeyboardLinks = KestravaE2eTest;

TEST_F(E2eKeyboardLinks, TabVisitsEveryControlInOrderAndComesBackRound) {
    // Updates off: "Enable" is offered, so the options take input too.
    ASSERT_TRUE(PrepareAndStart(kUpdatesOff));
    KestravaApp& app = App();
    ASSERT_TRUE(WaitUntil([&] { return FocusOfThreadOwning(app.Dialog()) == app.Control(IDC_ACTION_BUTTON); }))
        << "the action button has the focus at the start";

    // The notice link has no text yet, so it is no tab stop.
    const std::vector<int> order{IDC_SETTINGS_LINK,    IDC_HELP_LINK,     IDC_ABOUT_LINK,    IDC_ENABLE_RADIO,
                                 IDC_NO_RESTART_CHECK, IDC_OPTIONS_COMBO, IDC_STATUS_BUTTON,
                                 IDC_ACTION_BUTTON};
    for (const int id : order) {
        ASSERT_TRUE(app.PressKey(VK_TAB));
        EXPECT_TRUE(WaitUntil([&] { return IsSameOrChildOf(FocusOfThreadOwning(app.Dialog()), app.Control(id)); }))
            << "Tab did not bring the focus to control " << id << "; it is on "
            << ::GetDlgCtrlID(FocusOfThreadOwning(app.Dialog()));
    }
}

struct LinkKeyCase {
    const char* name;
    UINT key;
};

// Test names and messages show the row's name, not its bytes.
void PrintTo(const LinkKeyCase& row, std::ostream* out) {
    *out << row.name;
}

class E2eLinkKeys : public KestravaE2eTest, public ::testing::WithParamInterface<LinkKeyCase> {};

TEST_P(E2eLinkKeys, OpenTheHelpLinkAndTheAboutBox) {
    const RecordingBrowser browser;
    ASSERT_TRUE(browser.Installed());
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    KestravaApp& app = App();

    ASSERT_TRUE(app.Focus(IDC_HELP_LINK));
    ASSERT_TRUE(app.PressKey(GetParam().key));
    const std::optional<OpenedAddress> opened = browser.WaitForOpening();
    ASSERT_TRUE(opened) << "the Help link did not open";
    EXPECT_EQ(::lstrcmpiA(opened->parent.c_str(), "explorer.exe"), 0) << "started by " << opened->parent;
    EXPECT_NE(opened->commandLine.find("/kestrava.php"), std::string::npos) << "opened " << opened->commandLine;
    // Once. The focus moves by a message posted after the key, so once it
    // has moved the key has been handled, every start it asked the shell for
    // asked; once no handler runs any more, the record holds them all.
    ASSERT_TRUE(app.Focus(IDC_ABOUT_LINK));
    ASSERT_TRUE(browser.WaitUntilNoneRunning());
    EXPECT_EQ(browser.Openings().size(), 1u) << "the key opened the Help link more than once";
    // Nothing else ran: no apply, no message box.
    EXPECT_FALSE(app.HasMessageBox());

    ASSERT_TRUE(app.PressKey(GetParam().key));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindAboutBox(app)) != nullptr; })) << "no About box";
    ASSERT_TRUE(CloseAboutBox(app, box, AboutBoxClose::EscapeKey));
}

INSTANTIATE_TEST_SUITE_P(Keys, E2eLinkKeys,
                         ::testing::Values(LinkKeyCase{"Enter", VK_RETURN}, LinkKeyCase{"Space", VK_SPACE}),
                         [](const ::testing::TestParamInfo<LinkKeyCase>& row) { return std::string(row.param.name); });

TEST_F(E2eKeyboardLinks, F1OpensHelpWhereverTheFocusIs) {
    const RecordingBrowser browser;
    ASSERT_TRUE(browser.Installed());
    ASSERT_TRUE(PrepareAndStart(kUpdatesOff));
    KestravaApp& app = App();
    for (const int id : {IDC_ACTION_BUTTON, IDC_OPTIONS_COMBO}) {
        browser.Clear();
        ASSERT_TRUE(app.Focus(id));
        ASSERT_TRUE(app.PressKey(VK_F1));
        const std::optional<OpenedAddress> opened = browser.WaitForOpening();
        ASSERT_TRUE(opened) << "F1 on control " << id << " opened nothing";
        EXPECT_EQ(::lstrcmpiA(opened->parent.c_str(), "explorer.exe"), 0) << "started by " << opened->parent;
        EXPECT_NE(opened->commandLine.find("/kestrava.php"), std::string::npos)
            << "F1 on control " << id << " opened " << opened->commandLine;
    }
    EXPECT_FALSE(app.HasMessageBox());
}

TEST_F(E2eKeyboardLinks, TheAboutBoxLinkHasTheFocusAndOpensWithSpaceWhileEnterClosesTheBox) {
    const RecordingBrowser browser;
    ASSERT_TRUE(browser.Installed());
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    KestravaApp& app = App();
    HWND box = nullptr;
    ASSERT_TRUE(OpenAboutBoxFromSystemMenu(app, box));
    const HWND link = ::GetDlgItem(box, IDC_ABOUT_WEBLINK);
    // The box's only tab stop.
    ASSERT_TRUE(WaitUntil([&] { return FocusOfThreadOwning(box) == link; }));
    ASSERT_TRUE(PostKeyPress(link, VK_SPACE));
    const std::optional<OpenedAddress> opened = browser.WaitForOpening();
    ASSERT_TRUE(opened) << "Space on the About box's link opened nothing";
    EXPECT_EQ(::lstrcmpiA(opened->parent.c_str(), "explorer.exe"), 0) << "started by " << opened->parent;
    EXPECT_TRUE(::IsWindow(box));

    browser.Clear();
    ASSERT_TRUE(CloseAboutBox(app, box, AboutBoxClose::EnterKey));
    // Whatever Enter asked the shell for, it asked before the box closed,
    // and F1 asks for Help after that. The first start seen may be Enter's,
    // so it shows nothing of F1's; the focus moved by a message posted after
    // F1 does: once it has moved, F1 has been handled. Once no handler runs
    // any more, the record holds every start: Help's alone.
    ASSERT_TRUE(app.Focus(IDC_ACTION_BUTTON));
    ASSERT_TRUE(app.PressKey(VK_F1));
    ASSERT_TRUE(app.Focus(IDC_STATUS_BUTTON));
    ASSERT_TRUE(browser.WaitUntilNoneRunning());
    const std::vector<OpenedAddress> openings = browser.Openings();
    ASSERT_FALSE(openings.empty()) << "F1 after the box opened nothing";
    EXPECT_EQ(openings.size(), 1u) << "Enter opened the link instead of closing the box";
}

}  // namespace
}  // namespace kestrava::e2e
