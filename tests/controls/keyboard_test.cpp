// The controls as a keyboard user meets them: links are tab stops while they
// have text, open with Enter or Space (once per press), and both controls
// show their focus rectangle only while the window's UI state shows focus
// cues.
#include <gtest/gtest.h>

#include "controls/hyperlink_static.h"
#include "controls/shade_button.h"
#include "controls_test_support.h"
#include "resource.h"

namespace {

using kestrava::test::PrintClient;
using kestrava::test::PumpMessages;
using kestrava::test::TestDialog;

constexpr COLORREF kCueColour = RGB(0, 0, 255);

// The dialog's UI state as the system changes it: the dialog answers for
// it, and the focused control is told (Wine 8 keeps no UI state of its own:
// WM_QUERYUISTATE always answers 0).
void SetFocusCues(TestDialog& dialog, bool shown) {
    dialog.parent.uiState = shown ? 0 : UISF_HIDEFOCUS;
    ::SendMessageA(::GetFocus(), WM_UPDATEUISTATE, MAKEWPARAM(shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS), 0);
    PumpMessages();
}

// Pixels of the link's top row on the screen in the cue's colour (the text
// never reaches the top row).
int CuePixelsOnTopRow(HWND link) {
    RECT client{};
    ::GetClientRect(link, &client);
    POINT origin{0, 0};
    ::ClientToScreen(link, &origin);
    const HDC screen = ::GetDC(nullptr);
    int count = 0;
    for (int x = 0; x < client.right; ++x) {
        count += ::GetPixel(screen, origin.x + x, origin.y) == kCueColour ? 1 : 0;
    }
    ::ReleaseDC(nullptr, screen);
    return count;
}

// A key as the dialog manager meets it in the message loop.
void PressKey(HWND dialog, HWND target, UINT key, bool repeat = false) {
    MSG message{};
    message.hwnd = target;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    message.lParam = 1 | (repeat ? (1L << 30) : 0);
    if (!::IsDialogMessageA(dialog, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    PumpMessages();
}

class LinkKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dialog.Get(), nullptr);
        ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_NOTIFY_LINK)));
        ASSERT_TRUE(empty.SubclassWindow(dialog.Item(IDC_TEST_EMPTY_LINK)));
        link.SetNotifyParent();
        link.SetLinkColor(kCueColour);
    }
    bool IsTabStop(HWND hwnd) const { return (::GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) != 0; }

    TestDialog dialog;
    CHyperLinkStatic link;
    CHyperLinkStatic empty;
};

TEST_F(LinkKeyboard, IsATabStopExactlyWhileItHasText) {
    EXPECT_TRUE(IsTabStop(link.GetSafeHwnd()));
    EXPECT_FALSE(IsTabStop(empty.GetSafeHwnd()));
    empty.SetWindowText("New version");
    EXPECT_TRUE(IsTabStop(empty.GetSafeHwnd()));
    empty.SetWindowText("");
    EXPECT_FALSE(IsTabStop(empty.GetSafeHwnd()));

    // Tab from the control before it reaches the link (the address link
    // between them is not bound here: a plain static, no tab stop).
    ::SetFocus(dialog.Item(IDC_TEST_AFTER_GROUP));
    PressKey(dialog.Get(), dialog.Item(IDC_TEST_AFTER_GROUP), VK_TAB);
    EXPECT_EQ(::GetFocus(), link.GetSafeHwnd());
}

TEST_F(LinkKeyboard, EnterAndSpaceOpenItOncePerPress) {
    ::SetFocus(link.GetSafeHwnd());
    PressKey(dialog.Get(), link.GetSafeHwnd(), VK_RETURN);
    ASSERT_EQ(dialog.parent.linkClicks.size(), 1u);
    EXPECT_EQ(dialog.parent.linkClicks[0], static_cast<WPARAM>(IDC_TEST_NOTIFY_LINK));
    // Enter went to the link, not to a button of the dialog.
    EXPECT_TRUE(dialog.parent.commands.empty());

    PressKey(dialog.Get(), link.GetSafeHwnd(), VK_SPACE);
    EXPECT_EQ(dialog.parent.linkClicks.size(), 2u);
    // Held down: the repeats open nothing more.
    PressKey(dialog.Get(), link.GetSafeHwnd(), VK_SPACE, true);
    PressKey(dialog.Get(), link.GetSafeHwnd(), VK_RETURN, true);
    EXPECT_EQ(dialog.parent.linkClicks.size(), 2u);
    // Other keys open nothing.
    PressKey(dialog.Get(), link.GetSafeHwnd(), 'A');
    EXPECT_EQ(dialog.parent.linkClicks.size(), 2u);
}

TEST_F(LinkKeyboard, FocusRectangleFollowsTheUiStateAndGoesWithTheFocus) {
    ::SetFocus(link.GetSafeHwnd());
    SetFocusCues(dialog, false);
    EXPECT_EQ(CuePixelsOnTopRow(link.GetSafeHwnd()), 0) << "focus cues hidden";

    SetFocusCues(dialog, true);
    RECT client{};
    ::GetClientRect(link.GetSafeHwnd(), &client);
    EXPECT_GE(CuePixelsOnTopRow(link.GetSafeHwnd()), client.right / 2 - 1) << "a dotted top line";

    ::SetFocus(dialog.Item(IDC_TEST_AFTER_GROUP));
    PumpMessages();
    EXPECT_EQ(CuePixelsOnTopRow(link.GetSafeHwnd()), 0) << "taken away with the focus";
}

TEST(ShadeButtonKeyboard, FocusDotsOnlyWhileTheUiStateShowsFocusCues) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    button.SetWindowText("");
    button.BuildShadeBitmaps();
    const auto unfocused = PrintClient(button.GetSafeHwnd());
    ::SetFocus(button.GetSafeHwnd());

    SetFocusCues(dialog, false);
    const auto hidden = PrintClient(button.GetSafeHwnd());
    SetFocusCues(dialog, true);
    const auto shown = PrintClient(button.GetSafeHwnd());

    // The left focus line (margin 4), away from the corners.
    int shownDots = 0;
    for (int y = 6; y < 12; ++y) {
        EXPECT_EQ(hidden.At(4, y), unfocused.At(4, y)) << "y " << y;
        shownDots += shown.At(4, y) != unfocused.At(4, y) ? 1 : 0;
    }
    EXPECT_GT(shownDots, 0);
}


}  // namespace
