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
    // The edge covers columns 0, 1, width - 2 and width - 1, so 2 and width - 3 are the outermost
    // face columns. Starting at 2 also leaves room for the pressed offset: point (2, 2) is then
    // compared with bitmap pixel (1, 1), still inside the bitmap.
    return {{2, 2}, {3, 3}, {2, height - 3}, {3, height / 2}, {width - 3, 2}, {width - 4, height - 4},
            {width - 3, height / 2}, {2, 3}};
}

// One push button without a caption, so that text cannot cover the pixels compared. The width and
// height are read once in SetUp(); a test that resizes the button must not go on using them.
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

    // Declared before the button, so it is destroyed after it and the window outlives the object
    // attached to it.
    TestDialog dialog;
    CShadeButton button;
    int width = 0;
    int height = 0;
};

// Walks one button through normal, hover, pressed and disabled in that order. The hover is not
// ended in between, so the pressed and disabled pictures are taken with the pointer still over the
// button.
TEST_F(ShadeButtonPaint, EachStateShowsItsLookPaletteWithItsEdge) {
    button.BuildShadeBitmaps();
    const CPaletteBitmap& normal = button.GetShadeNormal();
    const CPaletteBitmap& hover = button.GetShadeHover();
    ASSERT_TRUE(normal.IsValid());
    // The bitmaps are compared pixel for pixel at the same coordinates, which makes sense only
    // when they have the size of the client area.
    ASSERT_EQ(normal.GetWidth(), width);

    const auto normalPicture = PrintClient(button.GetSafeHwnd());
    for (const POINT& p : FacePoints(width, height)) {
        SCOPED_TRACE(testing::Message() << "normal at " << p.x << "," << p.y);
        EXPECT_EQ(normalPicture.At(p.x, p.y), BitmapColour(normal, p.x, p.y));
    }
    // Raised edge: light outside top-left, dark shadow outside bottom-right.
    EXPECT_EQ(normalPicture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));
    // Both edge pixels are checked on each side, because the outer or the inner one alone would
    // not tell a full raised edge from a thin one.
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
    // BM_SETSTATE pushes the button without a mouse press, so there is no capture to release and
    // no click; sending 0 afterwards is enough to undo it.
    const auto pressedPicture = PrintClient(button.GetSafeHwnd());
    // Counts the points that differ from the unshifted palette. On an evenly coloured face the
    // comparison with p - 1 would also pass with no offset at all, so at least one point has to
    // tell the two apart.
    int unshiftedMismatches = 0;
    for (const POINT& p : FacePoints(width, height)) {
        SCOPED_TRACE(testing::Message() << "pressed at " << p.x << "," << p.y);
        EXPECT_EQ(pressedPicture.At(p.x, p.y), BitmapColour(hover, p.x - 1, p.y - 1));
        unshiftedMismatches += pressedPicture.At(p.x, p.y) != BitmapColour(hover, p.x, p.y) ? 1 : 0;
    }
    EXPECT_GT(unshiftedMismatches, 0) << "the grain tells the offset apart";
    // The edge colours change sides: the shadows now lie on the left and the highlight on the
    // right.
    EXPECT_EQ(pressedPicture.At(0, height / 2), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(pressedPicture.At(1, height / 2), ::GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(pressedPicture.At(width - 1, height / 2), ::GetSysColor(COLOR_3DHILIGHT));
    button.SendMessage(BM_SETSTATE, 0);

    // Disabled: the disabled look (the normal palette), raised edge, hover ignored.
    button.EnableWindow(FALSE);
    const auto disabledPicture = PrintClient(button.GetSafeHwnd());
    for (const POINT& p : FacePoints(width, height)) {
        // The pointer still lies over the button, so a paint that looked at the hover before the
        // disabled state would show the hover palette here.
        EXPECT_EQ(disabledPicture.At(p.x, p.y), BitmapColour(normal, p.x, p.y));
    }
    EXPECT_EQ(disabledPicture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));
}

TEST_F(ShadeButtonPaint, FocusDotsFollowTheFocusLinesAndSitOneFurtherInOnADefaultButton) {
    button.BuildShadeBitmaps();
    const CPaletteBitmap& lineH = button.GetFocusLineH();
    const CPaletteBitmap& lineV = button.GetFocusLineV();
    // The lengths fit lines that start at 5. For a width of 60 the horizontal line has 51 pixels,
    // columns 5 to 55, and stops just before the right line in column 56. For a height of 20 the
    // vertical one has 12 pixels, rows 5 to 16, and ends level with the bottom line.
    ASSERT_EQ(lineH.GetWidth(), width - 9);
    ASSERT_EQ(lineV.GetHeight(), height - 8);

    // Taken before the focus is set, as the picture to compare the dots with.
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
        // Dots in the colour of the face would match the line bitmap and still be invisible, so at
        // least one of them must differ from the unfocused picture.
        dotsDifferingFromFace += focused.At(4, 5 + k) != unfocused.At(4, 5 + k) ? 1 : 0;
    }
    EXPECT_GT(dotsDifferingFromFace, 0);

    // The standard button never reports ODS_DEFAULT; paint that state directly.
    kestrava::test::DibSection dib(width, height);
    kestrava::MemoryDC dc(nullptr);
    {
        // The inner block puts the old bitmap back into the DC before the DC and the DIB are
        // destroyed; a bitmap cannot be deleted while it is selected.
        kestrava::SelectObjectGuard selection(dc.Get(), dib.Get());
        // Zeroed first, then filled by hand. With neither ODS_SELECTED nor ODS_DISABLED set, the
        // button is painted as enabled and not pressed.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.hwndItem = button.GetSafeHwnd();
        item.hDC = dc.Get();
        item.rcItem = RECT{0, 0, width, height};
        item.itemState = ODS_FOCUS | ODS_DEFAULT;
        button.DrawItem(item);
        ::GdiFlush();
    }
    // Reads the DIB's memory directly, which is why GDI's pending drawing is flushed first. Rows
    // run from the top without padding, so (5, 6) is entry 6 * width + 5. A pixel has red in bits
    // 16 to 23 and a COLORREF has it in the lowest byte, so 0x112233 becomes RGB(0x11, 0x22,
    // 0x33).
    auto at = [&](int x, int y) {
        const std::uint32_t p = dib.Bits()[size_t(y) * size_t(width) + size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    for (int k = 0; k < 6; ++k) {
        // One pixel further in both ways than on an ordinary button: the left line starts at (5,
        // 6) and not at (4, 5), with the same dots from the start of the bitmap.
        EXPECT_EQ(at(5, 6 + k), BitmapColour(lineV, 0, k)) << "left line of the default button, dot " << k;
        EXPECT_EQ(at(6 + k, 5), BitmapColour(lineH, k, 0)) << "top line of the default button, dot " << k;
    }
    // Sunken outside, raised one pixel in.
    EXPECT_EQ(at(0, height / 2), ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(at(1, height / 2), ::GetSysColor(COLOR_3DLIGHT));
    // Column 1 is the outer and column 2 the inner pixel of the raised edge, which an ordinary
    // button has in columns 0 and 1.
    EXPECT_EQ(at(2, height / 2), ::GetSysColor(COLOR_3DHILIGHT));
}

// This test leaves out BuildShadeBitmaps() on purpose: the button has to be paintable before it is
// called, with the plain system face colour.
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
    // The edge does not depend on the looks and is there all the same.
    EXPECT_EQ(picture.At(0, height / 2), ::GetSysColor(COLOR_3DLIGHT));
}

// Strongly coloured pixels (the blue of the action icon), not the faint
// green tint of the looks or a greyed icon.
int ColouredPixels(const kestrava::test::Picture& picture, const RECT& area) {
    // The right and bottom of the area are not included, as usual for a RECT.
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = picture.At(x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            // Blue must lead red by more than 40 and green by more than 20. RGB(40, 80, 160) leads
            // by 120 and 80 and counts; a grey such as RGB(128, 128, 128) leads by 0 and does not.
            count += (b - r > 40 && b - g > 20) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(ShadeButtonPaint, DisabledIconIsTheGivenOneInColourOrElseTheNormalOneGreyed) {
    button.BuildShadeBitmaps();
    ::SetWindowPos(button.GetSafeHwnd(), nullptr, 0, 0, 120, 26, SWP_NOMOVE | SWP_NOZORDER);
    // Built again after the resize, so that the looks fit the new size of 120 by 26.
    button.BuildShadeBitmaps();

    // The arguments are the normal icon, its alignment, the disabled icon, the hover icon and the
    // indent; 0 in place of an icon means that none is given.
    button.SetIcon(IDI_ACTION, BS_LEFT, IDI_ACTION, 0, 2);
    EXPECT_EQ(button.GetDisabledIcon(), button.GetNormalIcon()) << "the same resource, loaded once";
    const RECT box = button.GetIconBox();
    const auto normal = PrintClient(button.GetSafeHwnd());
    // Shows that the counter finds this icon at all; without it, the count of 0 for the greyed
    // icon would prove nothing.
    ASSERT_GT(ColouredPixels(normal, box), 50) << "the icon is drawn in its colours";
    button.EnableWindow(FALSE);
    const auto disabledInColour = PrintClient(button.GetSafeHwnd());
    EXPECT_TRUE(disabledInColour.SameArea(normal, box)) << "the disabled icon given is drawn as it is";

    // The button is still disabled. Icon, alignment and indent are the same as before, so the same
    // box can be used for both pictures.
    button.SetIcon(IDI_ACTION, BS_LEFT, 0, 0, 2);
    const auto greyed = PrintClient(button.GetSafeHwnd());
    EXPECT_EQ(ColouredPixels(greyed, box), 0) << "no disabled icon: the normal one greyed";
    EXPECT_FALSE(greyed.SameArea(disabledInColour, box));
}

TEST_F(ShadeButtonPaint, LeftIconSitsAfterMarginAndIndentWithTheCaptionBesideIt) {
    ::SetWindowPos(button.GetSafeHwnd(), nullptr, 0, 0, 140, 26, SWP_NOMOVE | SWP_NOZORDER);
    button.SetWindowText("M");
    const LONG style = ::GetWindowLongA(button.GetSafeHwnd(), GWL_STYLE);
    ASSERT_EQ(style & 0xF, BS_OWNERDRAW);
    constexpr COLORREF kCaption = RGB(0, 0, 255);
    // A pure blue that can be searched for by exact value. Font smoothing may blend the edges of
    // the letters, and the large bold font leaves pixels of the full colour inside the strokes.
    button.SetTextColors(kCaption, kCaption);
    ASSERT_TRUE(button.SetTextFont("Tahoma", 20, FW_BOLD));

    button.SetIcon(IDI_ACTION, BS_LEFT, 0, IDI_ACTION_HOVER, 2);
    const RECT box = button.GetIconBox();
    // Left is the margin 4 plus the indent 2, and the icon is 24 wide, so right is 30. Vertically
    // it is centred: (26 - 24) / 2 = 1, which puts the bottom at 25.
    EXPECT_EQ(box.left, 6);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 25);
    EXPECT_EQ(button.GetIconAlign(), static_cast<UINT>(BS_LEFT));
    EXPECT_NE(button.GetHoverIcon(), button.GetNormalIcon());

    // A centred caption in the rectangle that starts at 4 + 2 + 24 = 30.
    const auto picture = PrintClient(button.GetSafeHwnd());
    int leftmost = -1;
    int rightmost = -1;
    // Goes column by column from the left, so the first hit is the leftmost column and the last
    // hit the rightmost.
    for (int x = 0; x < picture.Width(); ++x) {
        for (int y = 0; y < picture.Height(); ++y) {
            if (picture.At(x, y) == kCaption) {
                if (leftmost < 0) leftmost = x;
                rightmost = x;
            }
        }
    }
    ASSERT_GE(leftmost, 0) << "caption drawn";
    const int captionLeft = 30;
    const int captionRight = 140 - 4 - 2;
    const int middle = (leftmost + rightmost) / 2;
    // The caption's area runs from 30 to 134, with its middle at 82. A caption centred over the
    // whole 140 pixels would lie near 70, well outside the tolerance of 2.
    EXPECT_NEAR(middle, (captionLeft + captionRight) / 2, 2);
}

TEST_F(ShadeButtonPaint, CentredIconIsCentredAndNeverAtANegativeOffset) {
    ::SetWindowPos(button.GetSafeHwnd(), nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER);
    button.SetIcon(IDI_STATUS_ENABLED, BS_CENTER, 0, 0, 7);  // the indent plays no part
    // The icon is 28 pixels square, half of which is 14, so in 100 by 60 the box starts at (36,
    // 16). An indent of 7 that did count would move it.
    EXPECT_EQ(button.GetIconBox().left, 50 - 14);
    EXPECT_EQ(button.GetIconBox().top, 30 - 14);
    EXPECT_EQ(button.GetIconBox().right, 50 + 14);
    EXPECT_EQ(button.GetIconAlign(), static_cast<UINT>(BS_CENTER));

    ::SetWindowPos(button.GetSafeHwnd(), nullptr, 0, 0, 20, 16, SWP_NOMOVE | SWP_NOZORDER);
    button.SetIcon(IDI_STATUS_ENABLED, BS_RIGHT, 0, 0, 0);  // anything but BS_LEFT centres
    // In 20 by 16 the centred position would be 10 - 14 = -4 across and 8 - 14 = -6 down. Both are
    // raised to 0, and the box keeps its full 28 pixels although it reaches beyond the button.
    EXPECT_EQ(button.GetIconBox().left, 0);
    EXPECT_EQ(button.GetIconBox().top, 0);
    EXPECT_EQ(button.GetIconBox().right, 28);
    EXPECT_EQ(button.GetIconBox().bottom, 28);
    EXPECT_EQ(button.GetIconAlign(), static_cast<UINT>(BS_CENTER));
}

TEST_F(ShadeButtonPaint, UnknownIconIdClearsEveryIcon) {
    button.BuildShadeBitmaps();
    const auto withoutIcon = PrintClient(button.GetSafeHwnd());
    button.SetIcon(IDI_ACTION, BS_CENTER, IDI_ACTION, IDI_ACTION_HOVER, 0);
    ASSERT_NE(button.GetNormalIcon(), nullptr);
    ASSERT_NE(button.GetDisabledIcon(), nullptr);
    const RECT box = button.GetIconBox();
    // Makes sure the icon changed the picture; otherwise the comparison at the end would pass even
    // if nothing had been cleared.
    ASSERT_FALSE(PrintClient(button.GetSafeHwnd()).SameArea(withoutIcon, box));

    // The disabled and hover ids are valid here. They are dropped with the normal one, so no icon
    // is left that could be drawn in another state.
    button.SetIcon(9999, BS_LEFT, IDI_ACTION, IDI_ACTION_HOVER, 0);
    EXPECT_EQ(button.GetNormalIcon(), nullptr);
    EXPECT_EQ(button.GetHoverIcon(), nullptr);
    EXPECT_EQ(button.GetDisabledIcon(), nullptr);
    EXPECT_EQ(button.GetIconAlign(), static_cast<UINT>(BS_CENTER)) << "kept from the last icon";
    const RECT all{0, 0, width, height};
    // The whole client area is compared, so a remnant of the icon outside its old box would be
    // noticed too.
    EXPECT_TRUE(PrintClient(button.GetSafeHwnd()).SameArea(withoutIcon, all));
}

// A flat button has a frame of one pixel that depends on the hover. The edges are checked at their
// middle, away from the corners where the two colours meet.
TEST(ShadeButtonFlat, ShowsItsFrameOnlyWhileHoveredAndInvertsItWhenPressed) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_FLAT)));
    ASSERT_TRUE(button.IsFlat());
    button.BuildShadeBitmaps();
    const RECT client = button.GetClientRect();
    const int h = client.bottom;
    const int w = client.right;
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);

    const auto idle = PrintClient(button.GetSafeHwnd());
    // Without a frame the face reaches the outermost column, so column 0 already shows the normal
    // palette.
    EXPECT_EQ(idle.At(0, h / 2), BitmapColour(button.GetShadeNormal(), 0, h / 2)) << "no frame while not hovered";
    EXPECT_EQ(idle.At(w - 1, h / 2), BitmapColour(button.GetShadeNormal(), w - 1, h / 2));

    SendMouse(button.GetSafeHwnd(), WM_MOUSEMOVE, w / 2, h / 2);
    ASSERT_TRUE(button.IsHovering());
    const auto hovered = PrintClient(button.GetSafeHwnd());
    EXPECT_EQ(hovered.At(0, h / 2), highlight);
    EXPECT_EQ(hovered.At(w / 2, 0), highlight);
    EXPECT_EQ(hovered.At(w - 1, h / 2), shadow);
    EXPECT_EQ(hovered.At(w / 2, h - 1), shadow);
    EXPECT_EQ(hovered.At(1, h / 2), BitmapColour(button.GetShadeHover(), 1, h / 2)) << "one pixel wide";

    button.SendMessage(BM_SETSTATE, 1);
    // The hover from before still holds, so the frame stays and its two colours change places.
    const auto pressed = PrintClient(button.GetSafeHwnd());
    EXPECT_EQ(pressed.At(0, h / 2), shadow);
    EXPECT_EQ(pressed.At(w - 1, h / 2), highlight);
    button.SendMessage(BM_SETSTATE, 0);

    button.EnableWindow(FALSE);
    // The button was hovered until it was disabled, so a frame that followed the hover alone could
    // still appear here.
    const auto disabled = PrintClient(button.GetSafeHwnd());
    EXPECT_EQ(disabled.At(0, h / 2), BitmapColour(button.GetShadeNormal(), 0, h / 2)) << "no edge when flat";
}

}  // namespace
