// A thousand paints of a shade button in each of its states and of a link in
// both its colours leave the process with the GDI and USER objects it had.
//
// GetGuiResources is used where the system reports it. Wine 8 does not (it
// answers 0 with ERROR_CALL_NOT_IMPLEMENTED); there the GDI objects are
// counted through the process's own GDI handle table, by filling its free
// slots with regions and giving them back, and the USER objects the controls
// make (tooltip windows, icons) are counted one by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "controls/hyperlink_static.h"
#include "controls/shade_button.h"
#include "controls_test_support.h"
#include "resource.h"

namespace {

using kestrava::test::PrintClient;
using kestrava::test::SendMouse;
using kestrava::test::TestDialog;

// Free slots of this process's GDI handle table.
int FreeGdiSlots() {
    std::vector<HRGN> regions;
    regions.reserve(70000);
    for (int i = 0; i < 1 << 20; ++i) {
        HRGN region = ::CreateRectRgn(0, 0, 1, 1);
        if (region == nullptr) {
            break;
        }
        regions.push_back(region);
    }
    for (HRGN region : regions) {
        ::DeleteObject(region);
    }
    return static_cast<int>(regions.size());
}

struct ObjectCounts {
    DWORD gdi;
    DWORD user;
    int freeGdiSlots;
    int threadWindows;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    ::EnumChildWindows(window, &CountWindow, count);
    return TRUE;
}

ObjectCounts Count() {
    ObjectCounts counts{};
    counts.gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    counts.user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    counts.freeGdiSlots = counts.gdi == 0 ? FreeGdiSlots() : 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&counts.threadWindows));
    return counts;
}

bool IconAlive(HICON icon) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) {
        return false;
    }
    kestrava::Bitmap colour(info.hbmColor);
    kestrava::Bitmap mask(info.hbmMask);
    return true;
}

TEST(ShadeButtonAndHyperLink, AThousandPaintsInEveryStateLeakNoObject) {
    TestDialog dialog;
    CShadeButton button;
    CHyperLinkStatic link;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_LINK)));
    button.BuildShadeBitmaps();
    button.SetIcon(IDI_ACTION, BS_LEFT, 0, IDI_ACTION_HOVER, 2);
    ASSERT_TRUE(button.SetTextFont("MS Shell Dlg", 12, 600));
    button.SetToolTipText("tip");
    link.EnableToolTip();
    link.SetToolTipText("link tip");
    HWND buttonWindow = button.GetSafeHwnd();
    HWND linkWindow = link.GetSafeHwnd();

    // Each state: how to enter it, and how to leave it again.
    auto paintEveryState = [&] {
        PrintClient(buttonWindow);  // normal
        ::SetFocus(buttonWindow);
        PrintClient(buttonWindow);  // focused
        ::SendMessageA(buttonWindow, BM_SETSTATE, 1, 0);
        PrintClient(buttonWindow);  // pressed
        ::SendMessageA(buttonWindow, BM_SETSTATE, 0, 0);
        SendMouse(buttonWindow, WM_MOUSEMOVE, 8, 8);
        PrintClient(buttonWindow);  // hover
        ::SendMessageA(buttonWindow, WM_MOUSELEAVE, 0, 0);
        ::EnableWindow(buttonWindow, FALSE);
        PrintClient(buttonWindow);  // disabled
        ::EnableWindow(buttonWindow, TRUE);
        ::SetFocus(dialog.Item(IDC_TEST_AFTER_GROUP));
        PrintClient(linkWindow);  // link colour
        SendMouse(linkWindow, WM_MOUSEMOVE, 2, 2);
        PrintClient(linkWindow);  // hover colour
        SendMouse(linkWindow, WM_MOUSEMOVE, -5, -5);
    };
    // Whatever the system makes once, on first use, is made before counting.
    paintEveryState();
    kestrava::test::PumpMessages();
    const ObjectCounts before = Count();
    for (int i = 0; i < 1000; ++i) {
        paintEveryState();
    }
    kestrava::test::PumpMessages();
    const ObjectCounts after = Count();

    // GDI objects: as the system reports them, or where it reports none
    // (Wine 8), the free slots of the handle table.
    if (before.gdi != 0) {
        EXPECT_EQ(after.gdi, before.gdi);
    } else {
        EXPECT_GT(before.freeGdiSlots, 1000) << "the probe counted something";
        EXPECT_EQ(after.freeGdiSlots, before.freeGdiSlots);
    }
    // USER objects: as the system reports them. Where it reports none, only
    // the windows among them are counted here (the tooltip windows the
    // controls make); a leaked icon or cursor goes unseen there, which the
    // run says.
    if (before.user != 0) {
        EXPECT_EQ(after.user, before.user);
    } else {
        std::printf("USER objects: not reported by this system; only windows are counted\n");
    }
    EXPECT_GT(before.threadWindows, 2) << "the probe counted the dialog and its controls";
    EXPECT_EQ(after.threadWindows, before.threadWindows);
}

TEST(ShadeButtonAndHyperLink, IconsAndTooltipWindowsGoWithTheirOwner) {
    TestDialog dialog;
    int windowsBefore = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&windowsBefore));
    std::vector<HICON> icons;
    {
        CShadeButton button;
        CHyperLinkStatic link;
        ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
        ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_LINK)));
        button.SetToolTipText("tip");
        button.SetToolTipText("tip again");  // one window, made once
        // The windows are made on first need: a mouse message over the
        // button, and asking the link for its tip.
        SendMouse(button.GetSafeHwnd(), WM_MOUSEMOVE, 4, 4);
        ASSERT_TRUE(link.GetToolTip());
        for (int i = 0; i < 3; ++i) {
            button.SetIcon(IDI_ACTION, BS_CENTER, IDI_STATUS_ENABLED, IDI_ACTION_HOVER, 0);
            for (HICON icon : {button.GetNormalIcon(), button.GetHoverIcon(), button.GetDisabledIcon()}) {
                ASSERT_TRUE(IconAlive(icon));
                icons.push_back(icon);
            }
        }
        // Replaced icons are gone at once; the last set stays until the end.
        for (size_t i = 0; i + 3 < icons.size(); ++i) {
            EXPECT_FALSE(IconAlive(icons[i])) << "icon " << i;
        }
        int windowsWith = 0;
        ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&windowsWith));
        EXPECT_EQ(windowsWith, windowsBefore + 2) << "one tooltip window each";
    }
    for (size_t i = icons.size() - 3; i < icons.size(); ++i) {
        EXPECT_FALSE(IconAlive(icons[i])) << "icon " << i;
    }
    int windowsAfter = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&windowsAfter));
    EXPECT_EQ(windowsAfter, windowsBefore);
}

// A tooltip window is a top-level window of its own: it is made when the tip
// is first needed, not when its text is set, and then shows the text held
// until that moment.
TEST(ShadeButtonAndHyperLink, TooltipWindowsAreMadeOnFirstNeedWithTheHeldText) {
    TestDialog dialog;
    CShadeButton button;
    CHyperLinkStatic link;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_LINK)));
    auto windows = [] {
        int count = 0;
        ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
        return count;
    };
    const int before = windows();

    button.SetToolTipText("first tip", "checked tip");
    button.SetToolTipText("held tip");
    link.EnableToolTip();
    link.SetToolTipText("held link tip");
    EXPECT_EQ(windows(), before) << "no tooltip window before it is needed";

    // Keyboard and paint messages are no need for a tip.
    ::SendMessageA(button.GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageA(button.GetSafeHwnd(), WM_KEYUP, VK_SPACE, 0);
    PrintClient(button.GetSafeHwnd());
    kestrava::test::PumpMessages();
    EXPECT_EQ(windows(), before);

    SendMouse(button.GetSafeHwnd(), WM_MOUSEMOVE, 4, 4);
    EXPECT_EQ(windows(), before + 1) << "the first mouse message makes the button's";
    HWND buttonTip = button.GetToolTip().Get();
    ASSERT_NE(buttonTip, nullptr);
    EXPECT_EQ(button.GetToolTip().GetText(button.GetSafeHwnd(), 0), "held tip");
    EXPECT_EQ(::SendMessageA(buttonTip, TTM_GETMAXTIPWIDTH, 0, 0), 300);
    SendMouse(button.GetSafeHwnd(), WM_MOUSEMOVE, 6, 6);
    EXPECT_EQ(button.GetToolTip().Get(), buttonTip) << "made once";

    const kestrava::ToolTipCtrl& linkTip = link.GetToolTip();
    ASSERT_TRUE(linkTip);
    EXPECT_EQ(windows(), before + 2);
    EXPECT_EQ(linkTip.GetText(link.GetSafeHwnd(), CHyperLinkStatic::kToolId), "held link tip");
    link.SetToolTipText("changed later");
    EXPECT_EQ(linkTip.GetText(link.GetSafeHwnd(), CHyperLinkStatic::kToolId), "changed later");
}

}  // namespace
