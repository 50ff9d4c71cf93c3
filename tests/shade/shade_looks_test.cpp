/*
 * Checks the set of pictures a button needs: four looks made from one painted relief, and two
 * dotted focus lines. BuildShadeLooks makes the focus lines first, then the relief, then the other
 * looks, which repeat its pixels and differ in palette at most. A recorder placed before a build
 * counts the draws and later replays the grain, so that a pixel can be compared without it.
 * PixelAtRow counts rows from the bottom.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shade/shade_patterns.h"
#include "shade_test_support.h"

namespace {

using shade_test::GrainRecorder;
using shade_test::GreyScheme;
using shade_test::Minus;
using shade_test::PaletteAt;
using shade_test::PixelAtRow;
using shade_test::Rgb;

// Compares header, palette and pixels at once. The sizes are compared before the bytes, so that
// memcmp does not run past the shorter block.
bool SameBlock(const CPaletteBitmap& a, const CPaletteBitmap& b) {
    return a.IsValid() && b.IsValid() && a.GetTotalSize() == b.GetTotalSize() &&
           std::memcmp(a.GetBlock(), b.GetBlock(), a.GetTotalSize()) == 0;
}

// Compares the pixel bytes alone, row padding included, whatever the palettes hold. It does not
// test validity, so the caller asserts that first.
bool SamePixels(const CPaletteBitmap& a, const CPaletteBitmap& b) {
    return a.GetHeader().biSizeImage == b.GetHeader().biSizeImage &&
           std::memcmp(a.GetBits(), b.GetBits(), a.GetHeader().biSizeImage) == 0;
}

TEST(ShadeLooks, FourLooksShareOneReliefAndDifferInPaletteOnly) {
    ShadeLooks looks;
    GrainRecorder recorder;
    BuildShadeLooks(looks, 164, 42, 4, GreyScheme());
    EXPECT_EQ(recorder.DrawsTaken(), 164L * 42) << "one grain per pixel of the relief, nothing else";

    for (const CPaletteBitmap* look : {&looks.normal, &looks.pressed, &looks.disabled, &looks.hover}) {
        ASSERT_TRUE(look->IsValid());
        EXPECT_EQ(look->GetWidth(), 164);
        EXPECT_EQ(look->GetHeight(), 42);
        EXPECT_TRUE(SamePixels(*look, looks.normal));
    }
    // Two palettes serve four looks: normal with disabled, hover with pressed.
    EXPECT_TRUE(SameBlock(looks.disabled, looks.normal));
    EXPECT_TRUE(SameBlock(looks.pressed, looks.hover));
    EXPECT_FALSE(SameBlock(looks.hover, looks.normal));

    // The relief is the diagonal pattern: light top-left, dark bottom-right.
    const std::vector<int> grains = recorder.Grains(164L * 42);
    // Row 41 of 42 is the top one, and its first pixel took draw 41 * 164, as the relief is
    // painted row by row from the bottom.
    EXPECT_EQ(Minus(PixelAtRow(looks.normal, 0, 41), grains[41 * 164]), 247);
    EXPECT_EQ(Minus(PixelAtRow(looks.normal, 163, 0), grains[163]), 8);
}

TEST(ShadeLooks, NormalIsTintedGreenAndHoverTowardTheHighlight) {
    struct Case {
        int index;
        Rgb normal, hover;
    };
    // The normal figures fit 95 percent of the plain shade, with 5 more in green, and hover a
    // fifth of the way on to the highlight, fractions dropped: 160 gives 152 and 157, and 152 +
    // 103 / 5 gives 172.
    const Case cases[] = {
        {0, {152, 157, 152}, {172, 176, 172}},
        {128, {228, 233, 228}, {233, 237, 233}},
        {255, {242, 247, 242}, {244, 248, 244}},
    };
    ShadeLooks looks;
    BuildShadeLooks(looks, 30, 20, 4, GreyScheme());
    for (const Case& c : cases) {
        EXPECT_EQ(PaletteAt(looks.normal, c.index), c.normal) << "entry " << c.index;
        EXPECT_EQ(PaletteAt(looks.hover, c.index), c.hover) << "entry " << c.index;
    }

    // Hover moves toward the scheme's highlight, whatever it is.
    ShadeColors warm = GreyScheme();
    warm.highlight = kestrava::MakeRgb(255, 200, 0);
    BuildShadeLooks(looks, 30, 20, 4, warm);
    EXPECT_EQ(PaletteAt(looks.normal, 255), (Rgb{242, 195, 0}));
    EXPECT_EQ(PaletteAt(looks.hover, 255), (Rgb{244, 196, 0}));
}

TEST(ShadeLooks, FocusLinesAlternateShadowAndHighlightDots) {
    struct Case {
        int w, h, margin;
        std::vector<int> horizontal;  // left to right
        std::vector<int> vertical;    // bottom row first
    };
    const Case cases[] = {
        {14, 12, 4, {0, 255, 0, 255, 0}, {0, 255, 0, 255}},
        {7, 3, 0, {0, 255, 0, 255, 0, 255}, {0, 255, 0}},
        {10, 10, 20, {0}, {0}},  // margin too large: a single shadow dot each
        {10, 10, 5, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", margin " << c.margin);
        ShadeLooks looks;
        BuildShadeLooks(looks, c.w, c.h, c.margin, GreyScheme());
        const CPaletteBitmap& lineH = looks.focusLineH;
        const CPaletteBitmap& lineV = looks.focusLineV;
        ASSERT_EQ(lineH.GetHeight(), 1);
        ASSERT_EQ(lineH.GetWidth(), int(c.horizontal.size()));
        ASSERT_EQ(lineV.GetWidth(), 1);
        ASSERT_EQ(lineV.GetHeight(), int(c.vertical.size()));
        std::vector<int> horizontal, vertical;
        for (int x = 0; x < lineH.GetWidth(); ++x) horizontal.push_back(PixelAtRow(lineH, x, 0));
        for (int r = 0; r < lineV.GetHeight(); ++r) vertical.push_back(PixelAtRow(lineV, 0, r));
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(vertical, c.vertical);
        // The plain shade palette: dots in the shadow and highlight colours.
        for (const CPaletteBitmap* line : {&lineH, &lineV}) {
            // The dots take the scheme's own colours, without the tint that turns 160 into 152,
            // 157, 152 in the normal look.
            EXPECT_EQ(PaletteAt(*line, 0), (Rgb{160, 160, 160}));
            EXPECT_EQ(PaletteAt(*line, 255), (Rgb{255, 255, 255}));
        }
    }
}

TEST(ShadeLooks, FocusLineLengthsFollowSizeAndMargin) {
    // The lengths fit w - 2 * margin - 1 across and h - 2 * margin down, each at least 1: 164 - 8
    // - 1 = 155 and 42 - 8 = 34, while 42 - 80 is raised to 1.
    const int cases[][5] = {
        // w, h, margin, horizontal length, vertical length
        {164, 42, 4, 155, 34},
        {164, 42, 0, 163, 42},
        {164, 42, -2, 167, 46},
        {164, 42, 40, 83, 1},
        {1, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " x " << c[1] << ", margin " << c[2]);
        ShadeLooks looks;
        BuildShadeLooks(looks, c[0], c[1], c[2], GreyScheme());
        EXPECT_EQ(looks.focusLineH.GetWidth(), c[3]);
        EXPECT_EQ(looks.focusLineV.GetHeight(), c[4]);
    }
}

TEST(ShadeLooks, ReliefThatCannotBeCreatedStopsTheBuildAndKeepsTheOldLooks) {
    ShadeLooks looks;
    BuildShadeLooks(looks, 20, 10, 2, GreyScheme());
    // Block addresses taken before the failing build; finding the same ones afterwards shows that
    // these looks were not created anew.
    const std::uint8_t* pressed = looks.pressed.GetBlock();
    const std::uint8_t* disabled = looks.disabled.GetBlock();
    const std::uint8_t* hover = looks.hover.GetBlock();

    GrainRecorder recorder;
    BuildShadeLooks(looks, -5, 10, 2, GreyScheme());
    EXPECT_FALSE(looks.normal.IsValid());
    EXPECT_EQ(looks.pressed.GetBlock(), pressed);
    EXPECT_EQ(looks.disabled.GetBlock(), disabled);
    EXPECT_EQ(looks.hover.GetBlock(), hover);
    EXPECT_EQ(looks.hover.GetWidth(), 20);
    EXPECT_EQ(looks.focusLineH.GetWidth(), 1) << "the focus lines come first and are rebuilt";
    EXPECT_EQ(recorder.DrawsTaken(), 0);
}

TEST(ShadeLooks, EmptyButtonGetsValidEmptyLooks) {
    ShadeLooks looks;
    BuildShadeLooks(looks, 0, 0, 4, GreyScheme());
    for (const CPaletteBitmap* look : {&looks.normal, &looks.pressed, &looks.disabled, &looks.hover}) {
        // Zero is a permitted size, unlike a negative one: the bitmap has a header and palette but
        // no pixel bytes.
        EXPECT_TRUE(look->IsValid());
        EXPECT_EQ(look->GetHeader().biSizeImage, 0u);
    }
    EXPECT_EQ(looks.focusLineH.GetWidth(), 1);
    EXPECT_EQ(looks.focusLineV.GetHeight(), 1);
}

}  // namespace
