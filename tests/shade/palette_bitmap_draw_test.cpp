// Draw through real GDI: a memory device context over a 32-bit DIB section,
// read back pixel by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/gdi.h"
#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"
#include "tests/support/dib_section.h"

namespace {

using kestrava::MemoryDC;
using kestrava::SelectObjectGuard;
using kestrava::test::DibSection;

// A 32-bit top-down DIB section selected into a memory context for the
// lifetime of the object.
class Surface {
public:
    Surface(int width, int height)
        : m_Width(width), m_Height(height), m_Bitmap(width, height), m_Selected(m_Dc.Get(), m_Bitmap.Get()) {}

    bool Ready() const { return m_Dc.Get() && m_Bitmap.Get() && m_Selected; }
    HDC Dc() const { return m_Dc.Get(); }

    void Fill(COLORREF colour) {
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x) ::SetPixel(m_Dc.Get(), x, y, colour);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(m_Dc.Get(), x, y); }

private:
    int m_Width, m_Height;
    // Made in this order and undone in reverse: the bitmap is selected out
    // before it is deleted, and deleted before its context.
    MemoryDC m_Dc{nullptr};
    DibSection m_Bitmap;
    SelectObjectGuard m_Selected;
};

constexpr COLORREF kBackground = RGB(1, 2, 3);

// Every index its own colour, so a misplaced pixel or a swapped channel shows.
COLORREF ColourOf(int index) { return RGB(index, 255 - index, (index * 7) & 0xFF); }

TEST(PaletteBitmapDraw, CopiesThePaletteColoursOneToOneAtTheOrigin) {
    const int w = 5, h = 3, left = 4, top = 2;
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(w, h, 8));
    for (int i = 0; i < 256; ++i) {
        const COLORREF c = ColourOf(i);
        bitmap.SetPaletteEntry(static_cast<std::uint8_t>(i), GetRValue(c), GetGValue(c), GetBValue(c));
    }
    auto indexAt = [](int x, int y) { return 10 + 20 * y + 3 * x; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap.SetPixelIndex(x, y, static_cast<std::uint8_t>(indexAt(x, y)));

    Surface surface(12, 8);
    ASSERT_TRUE(surface.Ready());
    surface.Fill(kBackground);
    ::SetStretchBltMode(surface.Dc(), BLACKONWHITE);

    EXPECT_EQ(bitmap.Draw(surface.Dc(), left, top), 1);
    EXPECT_EQ(::GetStretchBltMode(surface.Dc()), COLORONCOLOR);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= left && x < left + w && y >= top && y < top + h;
            const COLORREF expected = inside ? ColourOf(indexAt(x - left, y - top)) : kBackground;
            EXPECT_EQ(surface.At(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(PaletteBitmapDraw, DrawsNothingWithoutPixelsOrContext) {
    Surface surface(4, 4);
    ASSERT_TRUE(surface.Ready());
    surface.Fill(kBackground);

    CPaletteBitmap empty;
    EXPECT_EQ(empty.Draw(surface.Dc(), 0, 0), 0);
    CPaletteBitmap valid;
    ASSERT_TRUE(valid.Create(2, 2, 8));
    valid.Clear();
    EXPECT_EQ(valid.Draw(nullptr, 0, 0), 0);
    CPaletteBitmap noPixels;
    ASSERT_TRUE(noPixels.Create(0, 3, 8));
    EXPECT_EQ(noPixels.Draw(surface.Dc(), 0, 0), 1);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.At(x, y), kBackground) << "at (" << x << ", " << y << ")";
}

TEST(PaletteBitmapDraw, BackgroundDrawsInTheSystemSchemeColours) {
    const ShadeColors system = SystemShadeColors();
    EXPECT_EQ(system.shadow, ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(system.face, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(system.highlight, ::GetSysColor(COLOR_BTNHIGHLIGHT));

    // Noise is index 120-136 around the face colour: each drawn pixel is one
    // of those palette colours.
    CPaletteBitmap bitmap;
    FillShadeBackground(bitmap, SHADE_NOISE, 6, 4);
    Surface surface(6, 4);
    ASSERT_TRUE(surface.Ready());
    ASSERT_EQ(bitmap.Draw(surface.Dc(), 0, 0), 1);
    const std::uint8_t* palette = bitmap.GetBlock() + 40;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int index = bitmap.GetBits()[(3 - y) * bitmap.GetRowBytes() + x];
            const std::uint8_t* entry = palette + 4 * index;
            EXPECT_EQ(surface.At(x, y), RGB(entry[2], entry[1], entry[0])) << "at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
