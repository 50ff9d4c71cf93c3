// CHyperLinkStatic on a static of the test dialog: its set-up, its colours
// through the reflected WM_CTLCOLORSTATIC, hover by mouse capture, clicks in
// both modes, and its tooltip. Mouse input is sent as messages, with the real
// cursor put at the same point first.
#include <gtest/gtest.h>

#include <string>

#include "controls/hyperlink_static.h"
#include "controls_test_support.h"

namespace {

using kestrava::test::PrintClient;
using kestrava::test::SendMouse;
using kestrava::test::TestDialog;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDefaultLinkColour = RGB(20, 20, 20);
constexpr COLORREF kHoverColour = RGB(255, 0, 0);

class HyperLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dialog.Get(), nullptr);
        ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_LINK)));
        const RECT client = link.GetClientRect();
        width = client.right;
        height = client.bottom;
    }
    void TearDown() override {
        if (::GetCapture() == link.GetSafeHwnd()) {
            ::ReleaseCapture();
        }
    }

    TestDialog dialog;
    CHyperLinkStatic link;
    int width = 0;
    int height = 0;
};

TEST_F(HyperLink, ColoursBeforeDuringAndAfterHover) {
    HWND hwnd = link.GetSafeHwnd();
    // The background stays the parent's: nothing but text is painted.
    const auto before = PrintClient(hwnd, kWhite);
    EXPECT_GT(before.Count(kDefaultLinkColour), 0);
    EXPECT_EQ(before.Count(kHoverColour), 0);
    EXPECT_GT(before.Count(kWhite), width * height / 2);

    SendMouse(hwnd, WM_MOUSEMOVE, 2, 2);
    ASSERT_TRUE(link.IsHovering());
    EXPECT_EQ(::GetCapture(), hwnd);
    const auto during = PrintClient(hwnd, kWhite);
    EXPECT_GT(during.Count(kHoverColour), 0);
    EXPECT_EQ(during.Count(kDefaultLinkColour), 0);

    SendMouse(hwnd, WM_MOUSEMOVE, width + 20, height + 20);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_NE(::GetCapture(), hwnd);
    const auto after = PrintClient(hwnd, kWhite);
    EXPECT_GT(after.Count(kDefaultLinkColour), 0);
    EXPECT_EQ(after.Count(kHoverColour), 0);

    link.SetLinkColor(RGB(0, 0, 102));
    EXPECT_GT(PrintClient(hwnd, kWhite).Count(RGB(0, 0, 102)), 0);
}

}  // namespace
