// What CShadeButton paints, read back as pixels from the control: the look
// palettes, the edges, the pressed offset, the focus dots, the icon, the flat
// face before any look exists. Pictures come through WM_PRINTCLIENT, so the
// standard button reports its real state (pushed, focus, disabled) and the
// dialog reflects WM_DRAWITEM to the button's object.
#include <gtest/gtest.h>

#include "controls/shade_button.h"
#include "controls_test_support.h"
#include "resource.h"

namespace {

using kestrava::test::BitmapColour;
using kestrava::test::PrintClient;
using kestrava::test::SendMouse;
using kestrava::test::TestDialog;

// Points of the face that neither the 2-pixel edge nor the focus rectangle
// (margin 4) nor a centred caption covers.
std::vector<POINT> FacePoints(int width, int height) {
    return {{2, 2}, {3, 3}, {2, height - 3}, {3, height / 2}, {width - 3, 2}, {width - 4, height - 4},
            {width - 3, height / 2}, {2, 3}};
}

class ShadeButtonPaint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dialog.Get(), nullptr);
        ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
        button.SetWindowText("");
        const RECT client = button.GetClientRect();
        width = client.right;
        height = client.bottom;
    }

    TestDialog dialog;
    CShadeButton button;
    int width = 0;
    int height = 0;
};

TEST_F(ShadeButtonPaint, EachStateShowsItsLookPaletteWithItsEdge) {
    button.BuildShadeBitmaps();
    const CPaletteBitmap& normal = button.GetShadeNormal();
    const CPaletteBitmap& hover = button.GetShadeHover();
    ASSERT_TRUE(normal.IsValid());
    ASSERT_EQ(normal.GetWidth(), width);

    const auto normalPicture = PrintClient(button.GetSafeHwnd());
    for (const POINT& p : FacePoints(width, height)) {
        SCOPED_TRACE(testing::Message() << "normal at " << p.x << "," << p.y);
        EXPECT_EQ(normalPicture.At(p.x, p.y), BitmapColour(normal, p.x, p.y));
    }
    // Raised edge: light outside top-left, dark shadow outside bottom-right.
    EXPECT_EQ(normalPicture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(normalPicture.At(1, height / 2), ::GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(normalPicture.At(width - 1, height / 2), ::GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(normalPicture.At(width - 2, height / 2), ::GetSysColor(COLOR_3DSHADOW));

    // Hover: the pointer really over the button.
    SendMouse(button.GetSafeHwnd(), WM_MOUSEMOVE, width / 2, height / 2);
    ASSERT_TRUE(button.IsHovering());
    const auto hoverPicture = PrintClient(button.GetSafeHwnd());
    for (const POINT& p : FacePoints(width, height)) {
        SCOPED_TRACE(testing::Message() << "hover at " << p.x << "," << p.y);
        EXPECT_EQ(hoverPicture.At(p.x, p.y), BitmapColour(hover, p.x, p.y));
    }
    EXPECT_EQ(hoverPicture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));

    // Pressed: the hover palette one pixel right and down, in a sunken edge.
    button.SendMessage(BM_SETSTATE, 1);
    const auto pressedPicture = PrintClient(button.GetSafeHwnd());
    int unshiftedMismatches = 0;
    for (const POINT& p : FacePoints(width, height)) {
        SCOPED_TRACE(testing::Message() << "pressed at " << p.x << "," << p.y);
        EXPECT_EQ(pressedPicture.At(p.x, p.y), BitmapColour(hover, p.x - 1, p.y - 1));
        unshiftedMismatches += pressedPicture.At(p.x, p.y) != BitmapColour(hover, p.x, p.y) ? 1 : 0;
    }
    EXPECT_GT(unshiftedMismatches, 0) << "the grain tells the offset apart";
    EXPECT_EQ(pressedPicture.At(0, height / 2), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(pressedPicture.At(1, height / 2), ::GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(pressedPicture.At(width - 1, height / 2), ::GetSysColor(COLOR_3DHILIGHT));
    button.SendMessage(BM_SETSTATE, 0);

    // Disabled: the disabled look (the normal palette), raised edge, hover ignored.
    button.EnableWindow(FALSE);
    const auto disabledPicture = PrintClient(button.GetSafeHwnd());
    for (const POINT& p : FacePoints(width, height)) {
        EXPECT_EQ(disabledPicture.At(p.x, p.y), BitmapColour(normal, p.x, p.y));
    }
    EXPECT_EQ(disabledPicture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));
}

TEST_F(ShadeButtonPaint, FocusDotsFollowTheFocusLinesAndSitOneFurtherInOnADefaultButton) {
    button.BuildShadeBitmaps();
    const CPaletteBitmap& lineH = button.GetFocusLineH();
    const CPaletteBitmap& lineV = button.GetFocusLineV();
    ASSERT_EQ(lineH.GetWidth(), width - 9);
    ASSERT_EQ(lineV.GetHeight(), height - 8);

    const auto unfocused = PrintClient(button.GetSafeHwnd());
    ::SetFocus(button.GetSafeHwnd());
    const auto focused = PrintClient(button.GetSafeHwnd());
    int dotsDifferingFromFace = 0;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(focused.At(4, 5 + k), BitmapColour(lineV, 0, k)) << "left line, dot " << k;
        EXPECT_EQ(focused.At(width - 4, 5 + k), BitmapColour(lineV, 0, k)) << "right line, dot " << k;
        EXPECT_EQ(focused.At(5 + k, 4), BitmapColour(lineH, k, 0)) << "top line, dot " << k;
        EXPECT_EQ(focused.At(5 + k, height - 4), BitmapColour(lineH, k, 0)) << "bottom line, dot " << k;
        EXPECT_EQ(unfocused.At(4, 5 + k), BitmapColour(button.GetShadeNormal(), 4, 5 + k));
        dotsDifferingFromFace += focused.At(4, 5 + k) != unfocused.At(4, 5 + k) ? 1 : 0;
    }
    EXPECT_GT(dotsDifferingFromFace, 0);

    // The standard button never reports ODS_DEFAULT; paint that state directly.
    kestrava::test::DibSection dib(width, height);
    kestrava::MemoryDC dc(nullptr);
    {
        kestrava::SelectObjectGuard selection(dc.Get(), dib.Get());
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.hwndItem = button.GetSafeHwnd();
        item.hDC = dc.Get();
        item.rcItem = RECT{0, 0, width, height};
        item.itemState = ODS_FOCUS | ODS_DEFAULT;
        button.DrawItem(item);
        ::GdiFlush();
    }
    auto at = [&](int x, int y) {
        const std::uint32_t p = dib.Bits()[size_t(y) * size_t(width) + size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(at(5, 6 + k), BitmapColour(lineV, 0, k)) << "left line of the default button, dot " << k;
        EXPECT_EQ(at(6 + k, 5), BitmapColour(lineH, k, 0)) << "top line of the default button, dot " << k;
    }
    // Sunken outside, raised one pixel in.
    EXPECT_EQ(at(0, height / 2), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(at(1, height / 2), ::GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(at(2, height / 2), ::GetSysColor(COLOR_3DHILIGHT));
}

TEST_F(ShadeButtonPaint, WithoutLooksTheFaceIsFlatAndFocusHasNoDots) {
    ::SetFocus(button.GetSafeHwnd());
    const auto picture = PrintClient(button.GetSafeHwnd());
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (const POINT& p : FacePoints(width, height)) {
        EXPECT_EQ(picture.At(p.x, p.y), face) << p.x << "," << p.y;
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(picture.At(4, 5 + k), face) << "no focus dot " << k;
    }
    EXPECT_EQ(picture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));
}

}  // namespace
