// What screen readers get from the controls, asked in this process through
// OLEACC as a screen reader asks (AccessibleObjectFromWindow): name, role,
// state and default action, and the default action carried out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/hyperlink_static.h"
#include "controls/shade_button.h"
#include "accessible_client.h"
#include "controls_test_support.h"

namespace {

using kestrava::test::PumpUntil;
using kestrava::test::TestDialog;

using Answer = kestrava::test::AccessibleAnswer;

// The ASSERT macros return without a value and so can't be used here. The failure is recorded and
// the test goes on with the answer it got.
Answer Ask(HWND window) {
    Answer answer = kestrava::test::AskAccessible(window);
    if (!answer.found) {
        ADD_FAILURE() << "no accessible object";
    }
    return answer;
}

HRESULT DoDefaultAction(HWND window) {
    return kestrava::test::DoAccessibleDefaultAction(window);
}

// Five controls of one test dialog, each attached to its own object. Members are destroyed in
// reverse order, so the control objects go before the dialog declared ahead of them.
class ControlsAccessibility : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on every
    // control being attached.
    void SetUp() override {
        ASSERT_NE(dialog.Get(), nullptr);
        ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_NOTIFY_LINK)));
        ASSERT_TRUE(empty.SubclassWindow(dialog.Item(IDC_TEST_EMPTY_LINK)));
        ASSERT_TRUE(push.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
        ASSERT_TRUE(check.SubclassWindow(dialog.Item(IDC_TEST_CHECK)));
        ASSERT_TRUE(radio.SubclassWindow(dialog.Item(IDC_TEST_RADIO1)));
        // JumpOpensTheLink needs this: it looks for the click in the list kept by the dialog's
        // parent.
        link.SetNotifyParent();
    }

    TestDialog dialog;
    CHyperLinkStatic link;
    CHyperLinkStatic empty;
    CShadeButton push;
    CShadeButton check;
    CShadeButton radio;
};

TEST_F(ControlsAccessibility, ALinkIsALinkNamedByItsTextThatJumps) {
    const Answer answer = Ask(link.GetSafeHwnd());
    EXPECT_EQ(answer.name, "About");
    EXPECT_EQ(answer.role, ROLE_SYSTEM_LINK);
    // The mask leaves other state bits out of the comparison. STATE_SYSTEM_FOCUSED is in the mask
    // but not in the expected value, so the link must not have the focus yet.
    EXPECT_EQ(answer.state & (STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED),
              STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(answer.defaultAction, "Jump");

    ::SetFocus(link.GetSafeHwnd());
    // Asked anew, as the earlier answer holds the state from before the focus moved.
    EXPECT_NE(Ask(link.GetSafeHwnd()).state & STATE_SYSTEM_FOCUSED, 0);
    // Without text a link takes no focus.
    EXPECT_EQ(Ask(empty.GetSafeHwnd()).state & STATE_SYSTEM_FOCUSABLE, 0);
}

TEST_F(ControlsAccessibility, JumpOpensTheLink) {
    ASSERT_EQ(DoDefaultAction(link.GetSafeHwnd()), S_OK);
    // S_OK alone does not show that the link was opened, so messages are pumped until the click
    // arrives. The count after it catches a second one.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.parent.linkClicks.empty(); })) << "Jump opened nothing";
    ASSERT_EQ(dialog.parent.linkClicks.size(), 1u) << "Jump opened the link more than once";
    EXPECT_EQ(dialog.parent.linkClicks[0], static_cast<WPARAM>(IDC_TEST_NOTIFY_LINK));
}

TEST_F(ControlsAccessibility, ShadeButtonsTellTheirKindCaptionAndStates) {
    struct Row {
        // A reference, so the rows ask the fixture's own controls.
        const CShadeButton& button;
        const char* name;
        long role;
        const char* action;
    };
    const Row rows[] = {
        {push, "Apply", ROLE_SYSTEM_PUSHBUTTON, "Press"},  // "&Apply": the mnemonic mark is no part of it
        {check, "Check", ROLE_SYSTEM_CHECKBUTTON, "Check"},
        {radio, "One", ROLE_SYSTEM_RADIOBUTTON, "Check"},
    };
    // The table holds for the starting state only, so it is gone through before the messages below
    // change anything.
    for (const Row& row : rows) {
        const Answer answer = Ask(row.button.GetSafeHwnd());
        EXPECT_EQ(answer.name, row.name);
        EXPECT_EQ(answer.role, row.role) << row.name;
        EXPECT_EQ(answer.defaultAction, row.action) << row.name;
        // Of these four bits only FOCUSABLE may be set: enabled, not checked and not pressed.
        EXPECT_EQ(answer.state & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_CHECKED |
                                  STATE_SYSTEM_PRESSED),
                  STATE_SYSTEM_FOCUSABLE)
            << row.name;
    }

    // SendMessage returns after the control has handled the message, so the new state can be asked
    // for without pumping. The default action names what would happen next, hence "Uncheck" once
    // checked.
    check.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_NE(Ask(check.GetSafeHwnd()).state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(Ask(check.GetSafeHwnd()).defaultAction, "Uncheck");
    push.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_NE(Ask(push.GetSafeHwnd()).state & STATE_SYSTEM_PRESSED, 0);
    // The button is let go again before the next step disables it.
    push.SendMessage(BM_SETSTATE, FALSE);

    // A disabled button swaps FOCUSABLE for UNAVAILABLE and offers no default action.
    push.EnableWindow(FALSE);
    const Answer disabled = Ask(push.GetSafeHwnd());
    EXPECT_EQ(disabled.state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE), STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(disabled.defaultAction, "");
}

// The caption must be emptied first, since a button with one is named by it. The second tip shows
// that the name is not kept from the first.
TEST_F(ControlsAccessibility, AButtonWithoutCaptionIsNamedByItsTipAndFollowsIt) {
    push.SetWindowText("");
    push.SetToolTipText("Current AutoUpdate Status: ENABLED");
    EXPECT_EQ(Ask(push.GetSafeHwnd()).name, "Current AutoUpdate Status: ENABLED");
    push.SetToolTipText("Current AutoUpdate Status: DISABLED");
    EXPECT_EQ(Ask(push.GetSafeHwnd()).name, "Current AutoUpdate Status: DISABLED");
}

// Screen readers learn of a new name from EVENT_OBJECT_NAMECHANGE, which a
// WinEvent hook of this process receives (out of context, through this
// thread's message queue) as a screen reader's would.
std::vector<HWND> g_nameChanges;

// Changes to child elements or to other parts of a window are passed over. The callback runs on
// the thread that set the hook, while it pumps messages, so the list needs no lock.
void CALLBACK RecordNameChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (event == EVENT_OBJECT_NAMECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF) {
        g_nameChanges.push_back(window);
    }
}

TEST_F(ControlsAccessibility, ANewTipOnAButtonWithoutCaptionTellsScreenReadersItsNameChanged) {
    // The caption and the first tip are set before the hook exists, so that only later changes are
    // counted.
    push.SetWindowText("");
    push.SetToolTipText("Current AutoUpdate Status: ENABLED");
    g_nameChanges.clear();
    // The same event as lowest and highest limits the hook to name changes, and the process id to
    // this process; thread 0 takes in all its threads. An out-of-context callback needs no module,
    // hence nullptr.
    const HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                                 RecordNameChange, ::GetCurrentProcessId(), 0,
                                                 WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const HWND button = push.GetSafeHwnd();
    // Counts this button only, so that a change told by another control does not end the wait.
    const auto notified = [&] { return std::count(g_nameChanges.begin(), g_nameChanges.end(), button); };

    push.SetToolTipText("Current AutoUpdate Status: DISABLED");
    EXPECT_TRUE(PumpUntil([&] { return notified() > 0; })) << "no name change told";
    // A button with a caption is named by it: a new tip changes no name, and
    // the control says nothing. The change of the other button, after it, is
    // seen, so anything the first one said would have been seen too.
    g_nameChanges.clear();
    check.SetToolTipText("Checked or not");
    // With an empty caption the tip would be the name, and silence from this button would be the
    // wrong thing to expect.
    ASSERT_FALSE(check.GetWindowText().empty());
    // The text differs from the tip set last, so the name really changes and there is an event to
    // wait for.
    push.SetToolTipText("Current AutoUpdate Status: ENABLED");
    EXPECT_TRUE(PumpUntil([&] { return notified() > 0; })) << "the later name change was not told";
    EXPECT_EQ(std::count(g_nameChanges.begin(), g_nameChanges.end(), check.GetSafeHwnd()), 0)
        << "a button named by its caption said its name changed";
    ::UnhookWinEvent(hook);
}

// As with the link, the click is waited for and then counted, so both a missing and a doubled
// click fail.
TEST_F(ControlsAccessibility, PressClicksTheButton) {
    ASSERT_EQ(DoDefaultAction(push.GetSafeHwnd()), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return dialog.parent.Clicks(IDC_TEST_PUSH) > 0; })) << "Press clicked nothing";
    EXPECT_EQ(dialog.parent.Clicks(IDC_TEST_PUSH), 1) << "Press clicked more than once";
}

}  // namespace
