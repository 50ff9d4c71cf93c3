// CShadeButton's behaviour on the test dialog: the style it reads, press,
// drag and release, the check-box and radio kinds, the space key, the double
// click, losing the focus, and the tooltip texts. Mouse input is sent as
// messages to the button, with the real cursor put at the same point first
// (the button asks the system which window is under the pointer).
#include <gtest/gtest.h>

#include <string>

#include "controls/shade_button.h"
#include "controls_test_support.h"

namespace {

using kestrava::test::PumpMessages;
using kestrava::test::SendMouse;
using kestrava::test::TestDialog;

// One row of the table: the style bits to create the button with, and what the subclassed button
// must then report. The style is added to WS_CHILD | WS_VISIBLE, so a row gives just the BS_ part.
struct StyleCase {
    const char* name;
    DWORD style;
    ShadeButtonKind kind;
    bool pushLike;
    bool flat;
    BOOL drawBorder;
    UINT textFormat;
};

TEST(ShadeButtonStyle, KindFlatPushLikeAndTextFormatComeFromTheStyle) {
    // The format expected when a row names no alignment. BS_CENTER is BS_LEFT and BS_RIGHT
    // together, so testing one of those bits alone would misread the push-like row, which must
    // come out centred too.
    constexpr UINT kCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const StyleCase cases[] = {
        {"push", BS_PUSHBUTTON, SHADE_BUTTON_PUSH, true, false, TRUE, kCentre},
        {"default push, left", BS_DEFPUSHBUTTON | BS_LEFT, SHADE_BUTTON_PUSH, true, false, TRUE,
         DT_LEFT | DT_VCENTER | DT_SINGLELINE},
        {"push, right, flat", BS_PUSHBUTTON | BS_RIGHT | BS_FLAT, SHADE_BUTTON_PUSH, true, true, TRUE,
         DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
        {"auto check box", BS_AUTOCHECKBOX, SHADE_BUTTON_CHECKBOX, false, false, FALSE, kCentre},
        {"auto check box, push-like", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_CENTER, SHADE_BUTTON_CHECKBOX, true, false,
         TRUE, kCentre},
        {"auto radio", BS_AUTORADIOBUTTON, SHADE_BUTTON_RADIO, false, false, FALSE, kCentre},
        {"check box (not auto) is a push button", BS_CHECKBOX, SHADE_BUTTON_PUSH, true, false, TRUE, kCentre},
        {"radio (not auto) is a push button", BS_RADIOBUTTON, SHADE_BUTTON_PUSH, true, false, TRUE, kCentre},
        {"3-state", BS_3STATE, SHADE_BUTTON_PUSH, true, false, TRUE, kCentre},
        {"auto 3-state", BS_AUTO3STATE, SHADE_BUTTON_PUSH, true, false, TRUE, kCentre},
    };
    // One dialog is parent to the buttons of the whole table; every round destroys its own window
    // at the end.
    TestDialog dialog;
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = ::CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 60, 20, dialog.Get(),
                                      nullptr, ::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Declared inside the loop, so a row starts with a fresh object and cannot pass on values
        // left over from the row before.
        CShadeButton button;
        ASSERT_TRUE(button.SubclassWindow(hwnd));
        // By now the window's own type bits read BS_OWNERDRAW, as checked below. The kind can
        // therefore not be read back from the window, and has to be what the button noted from the
        // earlier style.
        EXPECT_EQ(button.GetKind(), c.kind);
        EXPECT_EQ(button.IsPushLike(), c.pushLike);
        EXPECT_EQ(button.IsFlat(), c.flat);
        EXPECT_EQ(button.GetDrawBorder(), c.drawBorder);
        EXPECT_EQ(button.GetTextFormat(), c.textFormat);
        // Owner-drawn by OR: the other bits stay.
        const DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_STYLE));
        EXPECT_EQ(style & 0xF, static_cast<DWORD>(BS_OWNERDRAW));
        // The mask leaves out the four type bits and keeps alignment, BS_PUSHLIKE and BS_FLAT,
        // which must survive the change of type.
        EXPECT_EQ(style & 0xFFF0, c.style & 0xFFF0);
        // Detaches the object while the window still exists; the window is destroyed next and the
        // object goes at the end of the round.
        button.UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

// Asks the standard button for its pushed state. That is a separate thing from IsMouseDown(), so
// the tests check both. The mask is needed because BM_GETSTATE returns the check and focus bits in
// the same value.
bool Pushed(HWND button) {
    return (::SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Steps of one press: where the pointer goes, relative to the button.
enum class Step { DownOver, MoveOut, MoveIn, UpOver, UpOut };

// A script of steps and the result after the last one. checkToggled counts for the check box run
// alone; the push button has to stay unchecked whatever the row says.
struct PressCase {
    const char* name;
    std::vector<Step> steps;
    bool pushedAtEnd;
    int clicks;
    bool checkToggled;
};

// Sends one step as a mouse message to the button itself, also when the point lies outside it, as
// happens to the window that holds the capture. The points come from the current client size: a
// client area 60 by 20 gives (30, 10) for over and (75, 10) for out.
void Do(const CShadeButton& button, Step step) {
    HWND hwnd = button.GetSafeHwnd();
    const RECT client = button.GetClientRect();
    const int overX = client.right / 2;
    const int y = client.bottom / 2;
    const int outX = client.right + 15;  // over the dialog, beside the button
    switch (step) {
    // Presses and moves carry MK_LBUTTON because the button is held during them; the releases
    // below leave it out, since the left button is already up when WM_LBUTTONUP arrives.
    case Step::DownOver: SendMouse(hwnd, WM_LBUTTONDOWN, overX, y, MK_LBUTTON); break;
    case Step::MoveOut: SendMouse(hwnd, WM_MOUSEMOVE, outX, y, MK_LBUTTON); break;
    case Step::MoveIn: SendMouse(hwnd, WM_MOUSEMOVE, overX, y, MK_LBUTTON); break;
    case Step::UpOver: SendMouse(hwnd, WM_LBUTTONUP, overX, y); break;
    case Step::UpOut: SendMouse(hwnd, WM_LBUTTONUP, outX, y); break;
    }
}

// Runs each script on a push button and on a check box, since both must follow the same rules for
// press and click.
TEST(ShadeButtonPress, PressDragAndReleaseTable) {
    // A click needs a press that began on the button and a release over it. A lone UpOver
    // therefore gives 0 clicks, and so does a release outside; leaving and coming back before the
    // release still gives 1.
    const PressCase cases[] = {
        {"click", {Step::DownOver, Step::UpOver}, false, 1, true},
        {"drag out and release outside", {Step::DownOver, Step::MoveOut, Step::UpOut}, false, 0, false},
        {"drag out and back in, release over", {Step::DownOver, Step::MoveOut, Step::MoveIn, Step::UpOver}, false,
         1, true},
        {"release over after a press that began elsewhere", {Step::UpOver}, false, 0, false},
        {"held over", {Step::DownOver}, true, 0, false},
        {"held, dragged out", {Step::DownOver, Step::MoveOut}, false, 0, false},
    };
    for (const PressCase& c : cases) {
        for (int id : {IDC_TEST_PUSH, IDC_TEST_CHECK}) {
            SCOPED_TRACE(testing::Message() << c.name << (id == IDC_TEST_PUSH ? " (push)" : " (check box)"));
            // A new dialog for each run, so that click counts and check states start from nothing.
            TestDialog dialog;
            CShadeButton button;
            ASSERT_TRUE(button.SubclassWindow(dialog.Item(id)));
            button.BuildShadeBitmaps();
            for (Step step : c.steps) {
                Do(button, step);
                // The pushed look follows the pointer while the press lasts.
                if (step == Step::MoveOut) {
                    EXPECT_FALSE(Pushed(button.GetSafeHwnd()));
                }
                if (step == Step::MoveIn || step == Step::DownOver) {
                    EXPECT_TRUE(Pushed(button.GetSafeHwnd()));
                    EXPECT_TRUE(button.IsMouseDown());
                    // The capture is what brings later moves and the release to the button when
                    // the pointer is outside it. Without it a drag out would go unnoticed and the
                    // press would not end.
                    EXPECT_EQ(::GetCapture(), button.GetSafeHwnd());
                }
            }
            EXPECT_EQ(Pushed(button.GetSafeHwnd()), c.pushedAtEnd);
            EXPECT_EQ(dialog.parent.Clicks(static_cast<UINT>(id)), c.clicks);
            const bool checked = button.IsChecked();
            // For the push button the left side is false, so IsChecked() must be false in every
            // row. For the check box the row decides: "click" expects true, "held over" false.
            EXPECT_EQ(checked, id == IDC_TEST_CHECK && c.checkToggled);
            // The two "held" rows stop in the middle of a press. Releasing outside ends it without
            // a click and frees the capture before the dialog goes; the click count has been
            // checked by then.
            if (::GetCapture() == button.GetSafeHwnd()) {
                Do(button, Step::UpOut);
            }
            EXPECT_FALSE(button.IsMouseDown());
        }
    }
}

TEST(ShadeButtonPress, PaintPutsAPushedStateThatDisagreesWithThePointerRight) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    // The press stays open for the whole test, so the changes below come from the pointer's
    // position and not from a release.
    Do(button, Step::DownOver);
    ASSERT_TRUE(Pushed(button.GetSafeHwnd()));
    // The pointer leaves without the button hearing of it; the next paint
    // notices.
    kestrava::test::PlaceCursor(button.GetSafeHwnd(), -30, -30);
    ::RedrawWindow(button.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // RDW_UPDATENOW paints before RedrawWindow returns, so the state can be checked at once.
    EXPECT_FALSE(Pushed(button.GetSafeHwnd()));
    // Back inside with the press still on: the next paint has to push the button again, so the
    // correction works in both directions.
    kestrava::test::PlaceCursor(button.GetSafeHwnd(), 5, 5);
    ::RedrawWindow(button.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(Pushed(button.GetSafeHwnd()));
    // Ends the press, so that the capture is not still held when the button and dialog are
    // destroyed.
    Do(button, Step::UpOut);
}

// Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
// WM_LBUTTONDOWN. A button that ignored it would find no press at the second release and would
// count 1 click here.
TEST(ShadeButtonPress, DoubleClickIsASecondPressAndASecondClick) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    HWND hwnd = button.GetSafeHwnd();
    SendMouse(hwnd, WM_LBUTTONDOWN, 10, 8, MK_LBUTTON);
    SendMouse(hwnd, WM_LBUTTONUP, 10, 8);
    SendMouse(hwnd, WM_LBUTTONDBLCLK, 10, 8, MK_LBUTTON);
    EXPECT_TRUE(Pushed(hwnd));
    EXPECT_TRUE(button.IsMouseDown());
    SendMouse(hwnd, WM_LBUTTONUP, 10, 8);
    EXPECT_EQ(dialog.parent.Clicks(IDC_TEST_PUSH), 2);
}

TEST(ShadeButtonPress, LosingTheFocusWhilePressedEndsThePress) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    Do(button, Step::DownOver);
    // Makes sure a press is really under way; otherwise the checks after the focus change would
    // prove nothing.
    ASSERT_EQ(::GetCapture(), button.GetSafeHwnd());
    ::SetFocus(dialog.Item(IDC_TEST_AFTER_GROUP));
    PumpMessages();
    EXPECT_NE(::GetCapture(), button.GetSafeHwnd());
    EXPECT_FALSE(button.IsMouseDown());
    // With the press ended, this release is the same as the lone UpOver of the table and must not
    // click.
    Do(button, Step::UpOver);
    EXPECT_EQ(dialog.parent.Clicks(IDC_TEST_PUSH), 0);
}

TEST(ShadeButtonHover, LeaveNotificationEndsHoverAndAPressCancelsIt) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    HWND hwnd = button.GetSafeHwnd();
    SendMouse(hwnd, WM_MOUSEMOVE, 5, 5);
    ASSERT_TRUE(button.IsHovering());
    // The real pointer leaves: the system posts WM_MOUSELEAVE.
    kestrava::test::PlaceCursor(hwnd, -40, -40);
    // The leave message comes through the queue at a time of the system's choosing, so the test
    // pumps in steps of 10 ms and stops as soon as the hover ends. After 200 steps, about 2
    // seconds, it gives up and the check below fails.
    for (int i = 0; i < 200 && button.IsHovering(); ++i) {
        kestrava::test::PumpFor(10);
    }
    EXPECT_FALSE(button.IsHovering());

    // The real pointer comes back, and its own move starts the hover again:
    // waited for here, so that it cannot arrive after the click below and be
    // taken for a move that follows it.
    kestrava::test::PlaceCursor(hwnd, 5, 5);
    for (int i = 0; i < 200 && !button.IsHovering(); ++i) {
        kestrava::test::PumpFor(10);
    }
    ASSERT_TRUE(button.IsHovering());
    SendMouse(hwnd, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // The pointer has not moved since the hover began, so it is the press itself that ends it.
    EXPECT_FALSE(button.IsHovering());
    SendMouse(hwnd, WM_LBUTTONUP, 5, 5);
    EXPECT_FALSE(button.IsHovering()) << "idle after a click until the pointer moves";
}

// Subclasses six controls of one dialog, among them three radio buttons of one group, for tests
// where controls affect each other. Messages that a button posts to another one wait in the queue
// until a test calls PumpMessages().
class ShadeButtonCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on
        // all six buttons being attached.
        ASSERT_TRUE(check.SubclassWindow(dialog.Item(IDC_TEST_CHECK)));
        ASSERT_TRUE(radio1.SubclassWindow(dialog.Item(IDC_TEST_RADIO1)));
        ASSERT_TRUE(radio2.SubclassWindow(dialog.Item(IDC_TEST_RADIO2)));
        ASSERT_TRUE(radio3.SubclassWindow(dialog.Item(IDC_TEST_RADIO3)));
        ASSERT_TRUE(push.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
        ASSERT_TRUE(after.SubclassWindow(dialog.Item(IDC_TEST_AFTER_GROUP)));
    }
    // A whole click at a point inside the button. It does not pump, which lets a test look at the
    // state before posted messages arrive.
    static void Click(const CShadeButton& button) {
        SendMouse(button.GetSafeHwnd(), WM_LBUTTONDOWN, 4, 4, MK_LBUTTON);
        SendMouse(button.GetSafeHwnd(), WM_LBUTTONUP, 4, 4);
    }

    // Must stay ahead of the buttons: members are destroyed in reverse order, so the buttons go
    // first, while their windows still exist.
    TestDialog dialog;
    CShadeButton check, radio1, radio2, radio3, push, after;
};

TEST_F(ShadeButtonCheck, CheckBoxTogglesBeforeTheParentHearsOfTheClick) {
    Click(check);
    EXPECT_TRUE(check.IsChecked());
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), BST_CHECKED);
    ASSERT_EQ(dialog.parent.Clicks(IDC_TEST_CHECK), 1);
    // Compares the state recorded when the notification reached the parent, not the present one.
    // If the toggle came after the notification, this would be BST_UNCHECKED although IsChecked()
    // above is true.
    EXPECT_EQ(dialog.parent.commands.back().checkAtNotification, BST_CHECKED);
    Click(check);
    EXPECT_FALSE(check.IsChecked());
    EXPECT_EQ(dialog.parent.commands.back().checkAtNotification, BST_UNCHECKED);
}

TEST_F(ShadeButtonCheck, SpaceTogglesOnEveryKeyDownIncludingRepeats) {
    ::SetFocus(check.GetSafeHwnd());
    HWND hwnd = check.GetSafeHwnd();
    ::SendMessageA(hwnd, WM_KEYDOWN, VK_SPACE, 0x00390001);
    EXPECT_TRUE(check.IsChecked());
    ::SendMessageA(hwnd, WM_KEYDOWN, VK_SPACE, 0x40390001);  // auto-repeat
    // Bit 30 of lParam says that the key was already down, as in 0x40390001 against 0x00390001.
    // The button makes no difference between them, so three key-downs give checked, unchecked,
    // checked.
    EXPECT_FALSE(check.IsChecked());
    ::SendMessageA(hwnd, WM_KEYDOWN, VK_SPACE, 0x40390001);
    EXPECT_TRUE(check.IsChecked());
    ::SendMessageA(hwnd, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001));
    PumpMessages();
    EXPECT_TRUE(check.IsChecked()) << "the key-up clicks, it does not toggle";
    // Three toggles but one notification: the parent hears of the key-up and not of the key-downs.
    EXPECT_EQ(dialog.parent.Clicks(IDC_TEST_CHECK), 1);

    // Other keys and push buttons: nothing.
    ::SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(check.IsChecked());
    ::SendMessageA(push.GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(push.IsChecked());
}

TEST_F(ShadeButtonCheck, SetCheckAndGetCheckByKind) {
    // There is no third state: BST_INDETERMINATE (2) is taken as checked and reads back as
    // BST_CHECKED (1).
    EXPECT_EQ(check.SendMessage(BM_SETCHECK, BST_INDETERMINATE), 0);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), BST_CHECKED);
    check.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), BST_UNCHECKED);
    // A push button accepts the message without keeping a check state.
    push.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(push.SendMessage(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_FALSE(push.IsChecked());

    // A checked button paints the pressed look without a press.
    check.BuildShadeBitmaps();
    const auto unchecked = kestrava::test::PrintClient(check.GetSafeHwnd());
    check.SendMessage(BM_SETCHECK, BST_CHECKED);
    const auto checked = kestrava::test::PrintClient(check.GetSafeHwnd());
    // Not push-like: no border and no offset, so the pressed face lies at (0, 0).
    EXPECT_EQ(checked.At(0, 0), kestrava::test::BitmapColour(check.GetShadeHover(), 0, 0));
    EXPECT_EQ(unchecked.At(0, 0), kestrava::test::BitmapColour(check.GetShadeNormal(), 0, 0));
}

TEST_F(ShadeButtonCheck, RadioChecksItselfAndUnchecksTheRestOfItsGroupOnly) {
    // This button lies beyond the radio group and is a different kind, so setting its check must
    // disturb nothing.
    after.SendMessage(BM_SETCHECK, BST_CHECKED);  // a push button: stays unchecked
    Click(radio1);
    PumpMessages();
    EXPECT_TRUE(radio1.IsChecked());
    // Checking by message has to start the same group walk as a click does.
    radio3.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_TRUE(radio1.IsChecked()) << "the others uncheck only when the posted message arrives";
    PumpMessages();
    EXPECT_FALSE(radio1.IsChecked());
    EXPECT_TRUE(radio3.IsChecked());

    // Clicking a checked radio button leaves it checked and unchecks the
    // rest of the group again.
    radio2.SendMessage(WM_SHADE_GROUP_UNCHECK);  // nothing to do while unchecked
    // Gives the last check of this test something to lose if the walk ran past the radio group.
    check.SendMessage(BM_SETCHECK, BST_CHECKED);
    radio1.SendMessage(BM_SETCHECK, BST_CHECKED);  // posts to 2 and 3
    // Now two sets of posts are waiting: radio1's to 2 and 3, and radio3's to 1 and 2. Pumping
    // delivers both, so radio3 is unchecked by the first and radio1 by the second, and the group
    // ends with none checked.
    radio3.SendMessage(BM_SETCHECK, BST_CHECKED);  // checked again before the posts arrive
    PumpMessages();
    EXPECT_FALSE(radio3.IsChecked());
    EXPECT_FALSE(radio1.IsChecked());
    Click(radio3);
    EXPECT_TRUE(radio3.IsChecked());
    // The second click finds the button already checked. It must not toggle as a check box would,
    // yet the parent still gets a second notification.
    Click(radio3);
    PumpMessages();
    EXPECT_TRUE(radio3.IsChecked());
    EXPECT_EQ(dialog.parent.Clicks(IDC_TEST_RADIO3), 2);
    EXPECT_TRUE(check.IsChecked()) << "another group";
}

TEST_F(ShadeButtonCheck, HiddenRadioStillEndsItsGroupWalk) {
    // The group walk skips hidden controls, so from a hidden button it never
    // comes back to that button.
    radio1.SendMessage(BM_SETCHECK, BST_CHECKED);
    PumpMessages();
    radio2.ShowWindow(SW_HIDE);
    // A walk that waited to meet its starting button would not return from this call, so the fault
    // would show as a hang and not as a failed check.
    radio2.SendMessage(BM_SETCHECK, BST_CHECKED);
    PumpMessages();
    EXPECT_TRUE(radio2.IsChecked());
    EXPECT_FALSE(radio1.IsChecked());
}

TEST_F(ShadeButtonCheck, TipTextFollowsTheCheckStateAndWrapsAt300Pixels) {
    check.SetToolTipText("Unchecked tip", "Checked tip");
    // The same tip is read again after each change, so the texts below come from updates to it and
    // not from a new one.
    const kestrava::ToolTipCtrl& tip = check.GetToolTip();
    ASSERT_TRUE(tip);
    // A tip window is owned by a top-level window, hence the dialog and not the button it serves.
    EXPECT_EQ(::GetWindow(tip.Get(), GW_OWNER), dialog.Get());
    // A tooltip breaks long text into lines only once it has a maximum width.
    EXPECT_EQ(::SendMessageA(tip.Get(), TTM_GETMAXTIPWIDTH, 0, 0), 300);
    EXPECT_EQ(tip.GetText(check.GetSafeHwnd(), 0), "Unchecked tip");
    Click(check);
    EXPECT_EQ(tip.GetText(check.GetSafeHwnd(), 0), "Checked tip");
    Click(check);
    EXPECT_EQ(tip.GetText(check.GetSafeHwnd(), 0), "Unchecked tip");

    // Set while checked, without a checked text: the plain text.
    check.SendMessage(BM_SETCHECK, BST_CHECKED);
    // The earlier "Checked tip" must not survive this call, although the button is checked at the
    // time.
    check.SetToolTipText("Only tip");
    EXPECT_EQ(tip.GetText(check.GetSafeHwnd(), 0), "Only tip");

    // A radio button unchecked by its group goes back to its plain text.
    radio1.SetToolTipText("Radio", "Radio chosen");
    // Checked by message and not by a click: the text has to follow the state whichever way it
    // changed.
    radio1.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(radio1.GetToolTip().GetText(radio1.GetSafeHwnd(), 0), "Radio chosen");
    radio2.SendMessage(BM_SETCHECK, BST_CHECKED);
    // The uncheck that radio2 sends to its group is posted, so radio1's text cannot change before
    // this.
    PumpMessages();
    EXPECT_EQ(radio1.GetToolTip().GetText(radio1.GetSafeHwnd(), 0), "Radio");
}

TEST(ShadeButtonToolTip, RelayedMovesShowTheTipOverTheButton) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    button.SetToolTipText("Switch updates");
    HWND tip = button.GetToolTip().Get();
    // Without this a tip that was visible from the start would pass the test.
    ASSERT_FALSE(::IsWindowVisible(tip));
    // One move, then the pointer rests: the tip shows after its delay.
    SendMouse(button.GetSafeHwnd(), WM_MOUSEMOVE, 6, 6);
    bool shown = false;
    // The tip appears on a timer, which needs messages to be pumped. 300 steps of 10 ms allow
    // about 3 seconds, and the loop ends as soon as the tip is seen.
    for (int i = 0; i < 300 && !shown; ++i) {
        kestrava::test::PumpFor(10);
        shown = ::IsWindowVisible(tip) != FALSE;
    }
    EXPECT_TRUE(shown);
    // A press hides it.
    SendMouse(button.GetSafeHwnd(), WM_LBUTTONDOWN, 6, 6, MK_LBUTTON);
    // Checked without pumping in between, so the press has to hide the tip while it is being
    // handled.
    EXPECT_FALSE(::IsWindowVisible(tip));
    SendMouse(button.GetSafeHwnd(), WM_LBUTTONUP, 6, 6);
}

}  // namespace
