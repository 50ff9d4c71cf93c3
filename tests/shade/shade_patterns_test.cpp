/*
 * Checks the shade palettes and the backgrounds painted through them, pixel by pixel. A paint
 * takes its grain from the calling thread's generator, so a test puts a recorder in front of the
 * paint, replays the same draws afterwards and subtracts them, which leaves the value of the
 * kind's formula. Where two ways of painting are compared, the generator is set back to the same
 * state before the second. The order and number of draws therefore matter as much as the values.
 * PixelAtRow counts rows from the bottom, PixelAt from the top.
 */
#include "shade/shade_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "shade_test_support.h"

namespace {

using shade_test::GrainRecorder;
using shade_test::GreyScheme;
using shade_test::Minus;
using shade_test::PaletteAt;
using shade_test::PixelAt;
using shade_test::PixelAtRow;
using shade_test::Rgb;

// ---- palette ----------------------------------------------------------------

TEST(ShadePalette, RampsFromShadowThroughFaceToHighlight) {
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(1, 1, 8));
    WriteShadePalette(bitmap, GreyScheme());
    // Entries up to 127 mix shadow and face, later ones face and highlight, in 128ths with the
    // fraction dropped: entry 127 is (160 + 127 * 240) / 128 = 239, entry 191 is (64 * 240 + 64 *
    // 255) / 128 = 247.
    const int grey[][2] = {{0, 160}, {64, 200}, {127, 239}, {128, 240}, {191, 247}, {255, 255}};
    for (const auto& e : grey) EXPECT_EQ(PaletteAt(bitmap, e[0]), (Rgb{e[1], e[1], e[1]})) << "entry " << e[0];

    // Each channel ramps on its own.
    WriteShadePalette(bitmap, {kestrava::MakeRgb(0, 64, 128), kestrava::MakeRgb(128, 192, 255),
                               kestrava::MakeRgb(255, 255, 255)});
    EXPECT_EQ(PaletteAt(bitmap, 0), (Rgb{0, 64, 128}));
    EXPECT_EQ(PaletteAt(bitmap, 64), (Rgb{64, 128, 191}));
    EXPECT_EQ(PaletteAt(bitmap, 128), (Rgb{128, 192, 255})) << "(127 * face + highlight) / 128";
    EXPECT_EQ(PaletteAt(bitmap, 192), (Rgb{192, 223, 255}));
    EXPECT_EQ(PaletteAt(bitmap, 255), (Rgb{255, 255, 255}));
}

TEST(ShadePalette, BackgroundPaletteIsTintedFivePercentTowardLightGrey) {
    CPaletteBitmap bitmap;
    FillShadeBackground(bitmap, SHADE_BEVEL, 4, 4, GreyScheme());
    // The figures fit 95 percent of the plain entry plus 12, fraction dropped: 160 gives 152 + 12
    // = 164, 240 stays 240, and 255 falls to 254.
    EXPECT_EQ(PaletteAt(bitmap, 0), (Rgb{164, 164, 164}));
    EXPECT_EQ(PaletteAt(bitmap, 128), (Rgb{240, 240, 240}));
    EXPECT_EQ(PaletteAt(bitmap, 255), (Rgb{254, 254, 254}));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(shade_test::ReservedAt(bitmap, i), 0) << "entry " << i;
}

TEST(ShadePalette, FourArgumentFillUsesTheSystemColours) {
    CPaletteBitmap withSystem, withExplicit;
    FillShadeBackground(withSystem, SHADE_NOISE, 2, 2);
    FillShadeBackground(withExplicit, SHADE_NOISE, 2, 2, SystemShadeColors());
    ASSERT_TRUE(withSystem.IsValid());
    // Only the 1024 palette bytes after the 40-byte header are compared, because the second paint
    // continues the grain sequence and so may have other pixels.
    EXPECT_EQ(std::memcmp(withSystem.GetBlock() + 40, withExplicit.GetBlock() + 40, 1024), 0);
#if !defined(_WIN32)
    // Fixed colours can be expected only off Windows, where the system's shades are the grey
    // scheme.
    const ShadeColors colours = SystemShadeColors();
    const ShadeColors grey = GreyScheme();
    EXPECT_EQ(colours.shadow, grey.shadow);
    EXPECT_EQ(colours.face, grey.face);
    EXPECT_EQ(colours.highlight, grey.highlight);
#endif
}

TEST(ShadePalette, BackgroundPaletteAsAValueIsTheBitmapsPalette) {
    const ShadeColors schemes[] = {GreyScheme(), {kestrava::MakeRgb(0, 64, 128), kestrava::MakeRgb(128, 192, 255),
                                                  kestrava::MakeRgb(255, 255, 255)}};
    for (const ShadeColors& colors : schemes) {
        CPaletteBitmap bitmap;
        FillShadeBackground(bitmap, SHADE_NOISE, 1, 1, colors);
        const ShadePalette palette = MakeBackgroundPalette(colors);
        // A comparison of raw bytes also covers the order of the channels, which the second scheme
        // shows because its shadow and face have unlike channels.
        EXPECT_EQ(std::memcmp(palette.entries, bitmap.GetBlock() + 40, sizeof palette.entries), 0);
    }
    EXPECT_EQ(MakeBackgroundPalette(GreyScheme()).entries[0], 164);
}

// Rows held elsewhere (a DIB section's) get the very pixels a bitmap of the
// same size gets from the same point of the grain sequence, and move the
// sequence on as far; the bytes padding each row are left alone (kind 8
// clears whole rows, padding included, as the bitmap's Clear does).
TEST(ShadeBackground, RowsHeldElsewhereGetTheBitmapsPixels) {
    // Rows are padded to a multiple of four bytes, so widths 1, 5, 7 and 515 leave padding to
    // check, and 40 leaves none.
    const int sizes[][2] = {{1, 1}, {5, 2}, {7, 9}, {40, 30}, {515, 353}};
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << size[0] << " x " << size[1]);
            const int w = size[0];
            const int h = size[1];
            // A reference to the thread's own generator, so that assigning start to it rewinds the
            // sequence; start and afterBitmap are copies.
            GrainGenerator& grain = ThreadGrainGenerator();
            const GrainGenerator start = grain;

            CPaletteBitmap bitmap;
            FillShadeBackground(bitmap, kind, w, h, GreyScheme());
            const GrainGenerator afterBitmap = grain;

            grain = start;
            const std::size_t rowBytes = static_cast<std::size_t>(bitmap.GetRowBytes());
            // The filler makes an untouched padding byte show, since a byte written as zero would
            // differ from 0xA5.
            std::vector<std::uint8_t> rows(rowBytes * std::size_t(h), 0xA5);
            FillShadeRows(ShadeRows{rows.data(), rowBytes, w, h}, kind);
            EXPECT_EQ(grain, afterBitmap);
            for (int r = 0; r < h; ++r) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(rows[std::size_t(r) * rowBytes + std::size_t(x)], PixelAtRow(bitmap, x, r))
                        << "x " << x << ", row " << r;
                }
                for (std::size_t pad = std::size_t(w); pad < rowBytes; ++pad) {
                    ASSERT_EQ(rows[std::size_t(r) * rowBytes + pad], kind == SHADE_HAIRLINES ? 0 : 0xA5);
                }
            }
        }
    }
}

// The 32-bit picture: each pixel is the colour of the index a bitmap of the
// same size gets at that place, blue in the low byte.
TEST(ShadeBackground, ColoursAreTheBitmapsIndicesThroughItsPalette) {
    // Red and blue differ in shadow and face, so an exchange of the two would show.
    const ShadeColors colors{kestrava::MakeRgb(0, 64, 128), kestrava::MakeRgb(128, 192, 255),
                             kestrava::MakeRgb(255, 255, 255)};
    const ShadeColourTable table = MakeShadeColourTable(MakeBackgroundPalette(colors));
    for (int kind : {SHADE_DIAGONAL, SHADE_BEVEL}) {
        for (const auto& size : {std::pair<int, int>{13, 3}, {515, 353}}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << size.first << " x " << size.second);
            const int w = size.first;
            const int h = size.second;
            GrainGenerator& grain = ThreadGrainGenerator();
            const GrainGenerator start = grain;
            CPaletteBitmap bitmap;
            FillShadeBackground(bitmap, kind, w, h, colors);
            grain = start;
            // Neither buffer pads its rows: width 13 takes 13 entries a row, where the bitmap's
            // row takes 16 bytes. Hence the index r * w + x below.
            std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
            std::vector<std::uint8_t> indices(pixels.size());
            FillShadeColours(pixels.data(), indices.data(), w, h, kind, table);
            for (int r = 0; r < h; ++r) {
                for (int x = 0; x < w; ++x) {
                    const Rgb expected = PaletteAt(bitmap, PixelAtRow(bitmap, x, r));
                    const std::uint32_t pixel = pixels[std::size_t(r) * std::size_t(w) + std::size_t(x)];
                    ASSERT_EQ((Rgb{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}), expected)
                        << "x " << x << ", row " << r;
                    ASSERT_EQ(pixel >> 24, 0u);
                }
            }
        }
    }
}

// ---- draws ------------------------------------------------------------------

// One draw per pixel visit: kind 7 visits twice (the strip pass needs a
// height of 2), kind 8 takes 800 stroke draws first when its size allows.
long ExpectedDraws(int kind, int w, int h) {
    const long pixels = long(w) * h;
    if (kind == SHADE_BEVEL) return h >= 2 ? 2 * pixels : pixels;
    // A side of 0 or above 32767 gives no strokes: 1 x 1 takes 801 draws, 0 x 3 none and 40000 x 1
    // just 40000.
    if (kind == SHADE_HAIRLINES) return (w >= 1 && w <= 32767 && h >= 1 && h <= 32767) ? 800 + pixels : pixels;
    return pixels;
}

TEST(ShadeBackground, EveryKindAndSizeTakesOneDrawPerPixelVisit) {
    // Kinds -1 and 9 lie outside the numbered patterns and are painted like kind 0, with one draw
    // per pixel.
    const int kinds[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int sizes[][2] = {{0, 0}, {0, 3}, {3, 0}, {1, 1}, {1, 3}, {3, 1}, {5, 2}, {5, 9}, {40, 30},
                            {40000, 1}, {1, 40000}};
    for (int kind : kinds) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << size[0] << " x " << size[1]);
            CPaletteBitmap bitmap;
            GrainRecorder recorder;
            FillShadeBackground(bitmap, kind, size[0], size[1], GreyScheme());
            ASSERT_TRUE(bitmap.IsValid());
            EXPECT_EQ(bitmap.GetWidth(), size[0]);
            EXPECT_EQ(bitmap.GetHeight(), size[1]);
            EXPECT_EQ(bitmap.GetHeader().biBitCount, 8);
            EXPECT_EQ(recorder.DrawsTaken(), ExpectedDraws(kind, size[0], size[1]));
        }
    }
}

TEST(ShadeBackground, NegativeSizeLeavesTheBitmapEmptyAndTakesNoDraw) {
    for (int kind : {1, 6, 7, 8}) {
        CPaletteBitmap bitmap;
        // Starting from a valid bitmap shows that the failed call empties it; a new one might have
        // been empty anyway.
        bitmap.Create(4, 4, 8);
        GrainRecorder recorder;
        FillShadeBackground(bitmap, kind, -4, 3, GreyScheme());
        EXPECT_FALSE(bitmap.IsValid()) << "kind " << kind;
        EXPECT_EQ(recorder.DrawsTaken(), 0) << "kind " << kind;
    }
}

// ---- values before grain ----------------------------------------------------

// The draw that a pixel's (last) grain came from, for the kinds that visit
// every pixel once.
long DrawIndex(int kind, int w, int h, int x, int r) {
    // At 400 x 300 the pixel at x 1, row 0 therefore took draw 300, and in the other kinds draw 1.
    if (kind == SHADE_HORIZONTAL_LINEAR || kind == SHADE_HORIZONTAL) return long(x) * h + r;  // column by column
    return long(r) * w + x;
}

// The value the kind's formula gave pixel (x, r), its grain taken off.
int BaseAt(const CPaletteBitmap& bitmap, int kind, const std::vector<int>& draws, int x, int r) {
    const int draw = draws[std::size_t(DrawIndex(kind, bitmap.GetWidth(), bitmap.GetHeight(), x, r))];
    // Kinds outside 1 to 8 add draw / 2047, which is 0 to 16, and the rest a grain centred on
    // zero, -8 to 8. Kinds 7 and 8 do not fit here, as they can take a second draw per pixel or
    // other draws first.
    const bool noise = kind < 1 || kind > 8;
    return Minus(PixelAtRow(bitmap, x, r), noise ? draw / 2047 : GrainGenerator::GrainFromDraw(draw));
}

// The expected values before grain at the four corners. Vertical kinds agree along a row and
// horizontal ones along a column, and the noise kinds are flat at 120.
struct CornerCase {
    int kind;
    int topLeft, topRight, bottomLeft, bottomRight;
};

// At 400 x 300.
const CornerCase kCornerCases[] = {
    {SHADE_DIAGONAL_LINEAR, 245, 126, 127, 8}, {SHADE_VERTICAL_LINEAR, 246, 246, 8, 8},
    {SHADE_HORIZONTAL_LINEAR, 247, 8, 247, 8}, {SHADE_VERTICAL, 245, 245, 11, 11},
    {SHADE_HORIZONTAL, 248, 11, 248, 11},     {SHADE_DIAGONAL, 247, 128, 130, 8},
    {0, 120, 120, 120, 120},                   {9, 120, 120, 120, 120},
    {-1, 120, 120, 120, 120},
};

TEST(ShadeBackground, CornersBeforeGrainFollowEachKindsFormula) {
    const int w = 400, h = 300;
    for (const CornerCase& c : kCornerCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        CPaletteBitmap bitmap;
        GrainRecorder recorder;
        FillShadeBackground(bitmap, c.kind, w, h, GreyScheme());
        const std::vector<int> draws = recorder.Draws(long(w) * h);
        EXPECT_EQ(BaseAt(bitmap, c.kind, draws, 0, h - 1), c.topLeft);
        EXPECT_EQ(BaseAt(bitmap, c.kind, draws, w - 1, h - 1), c.topRight);
        EXPECT_EQ(BaseAt(bitmap, c.kind, draws, 0, 0), c.bottomLeft);
        EXPECT_EQ(BaseAt(bitmap, c.kind, draws, w - 1, 0), c.bottomRight);
    }
}

TEST(ShadeBackground, SecondCallGivesTheSameBaseWithNewGrain) {
    const int w = 64, h = 48;
    for (int kind : {1, 2, 3, 4, 5, 6, 0}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        CPaletteBitmap first, second;
        // Each recorder is made just before its own paint, so both can be read afterwards,
        // although the thread's sequence has moved past the first.
        GrainRecorder firstDraws;
        FillShadeBackground(first, kind, w, h, GreyScheme());
        GrainRecorder secondDraws;
        FillShadeBackground(second, kind, w, h, GreyScheme());

        EXPECT_NE(std::memcmp(first.GetBits(), second.GetBits(), first.GetHeader().biSizeImage), 0);
        const std::vector<int> d1 = firstDraws.Draws(w * h), d2 = secondDraws.Draws(w * h);
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(BaseAt(first, kind, d1, x, r), BaseAt(second, kind, d2, x, r)) << "x " << x << ", row " << r;
            }
        }
    }
}

TEST(ShadeBackground, DiagonalStaysWithinEightTo247AndReachesBothLimits) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 1}, {1, 3}, {3, 2}, {7, 500}, {515, 353}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        CPaletteBitmap bitmap;
        GrainRecorder recorder;
        FillShadeBackground(bitmap, SHADE_DIAGONAL, w, h, GreyScheme());
        const std::vector<int> draws = recorder.Draws(long(w) * h);
        int low = 255, high = 0;
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x) {
                const int base = BaseAt(bitmap, SHADE_DIAGONAL, draws, x, r);
                low = std::min(low, base);
                high = std::max(high, base);
            }
        }
        // A base of 8 to 247 leaves room for a grain of -8 to 8, so the sum stays within 0 to 255
        // and cannot wrap round in its byte.
        EXPECT_GE(low, 8);
        EXPECT_LE(high, 247);
        // A limit is required only where the picture is large enough: two rows for the light
        // corner, three columns for the dark one. Smaller pictures have to keep within the range
        // and no more.
        if (h >= 2) {
            EXPECT_EQ(BaseAt(bitmap, SHADE_DIAGONAL, draws, 0, h - 1), 247);
        }
        if (w >= 3) {
            EXPECT_EQ(BaseAt(bitmap, SHADE_DIAGONAL, draws, w - 1, 0), 8);
        }
    }
}

// ---- kind 7: ramp plus edge strips -----------------------------------------

// Kind 7's two passes: the ramp (grain from the first w * h draws), then the
// strip pass, which overwrites strip pixels and adds a second grain to all.
struct BevelGrains {
    std::vector<int> first, second;
    // Holds for heights of 2 and more, as a single row gets no second pass and takes only w * h
    // draws. The first w * h grains belong to the ramp, the rest to the strip pass in the same
    // pixel order.
    BevelGrains(const GrainRecorder& recorder, int w, int h) {
        const std::vector<int> all = recorder.Grains(2L * w * h);
        first.assign(all.begin(), all.begin() + long(w) * h);
        second.assign(all.begin() + long(w) * h, all.end());
    }
    int First(int w, int x, int r) const { return first[std::size_t(long(r) * w + x)]; }
    int Second(int w, int x, int r) const { return second[std::size_t(long(r) * w + x)]; }
};

TEST(ShadeBevel, StripsAtMidHeightAndQuarterHeightOf400By300) {
    const int w = 400, h = 300;
    CPaletteBitmap bitmap;
    GrainRecorder recorder;
    FillShadeBackground(bitmap, SHADE_BEVEL, w, h, GreyScheme());
    const BevelGrains grains(recorder, w, h);

    struct RowCase {
        int r, ramp, litLast, shadedFirst;
    };
    // m = 16: the lit strip falls 8 per column from 247, the shaded one rises
    // 8 per column from 16 at the right edge.
    const RowCase rows[] = {{150, 128, 15, 385}, {75, 114, 11, 389}, {225, 142, 11, 389}};
    // At mid height the lit strip covers 16 columns, 0 to 15, and the shaded one 15, 385 to 399;
    // in the other two rows they cover 12 and 11.
    for (const RowCase& row : rows) {
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(testing::Message() << "row " << row.r << ", x " << x);
            int expected;
            if (x <= row.litLast) {
                // The strip replaces the ramp together with its first grain, so only the second
                // grain remains: x 15 has 247 - 120 = 127 before it.
                expected = 247 - 8 * x + grains.Second(w, x, row.r);
            } else if (x >= row.shadedFirst) {
                // Counted from the right edge: x 399 gives 8 * 1 + 8 = 16 and x 385 gives 8 * 15 +
                // 8 = 128.
                expected = 8 * (w - x) + 8 + grains.Second(w, x, row.r);
            } else {
                expected = row.ramp + grains.First(w, x, row.r) + grains.Second(w, x, row.r);
            }
            ASSERT_EQ(PixelAtRow(bitmap, x, row.r), expected);
        }
    }

    // Corners: only the top-left one lies in a strip.
    EXPECT_EQ(Minus(PixelAt(bitmap, 0, 0), grains.Second(w, 0, h - 1)), 247);
    EXPECT_EQ(Minus(PixelAt(bitmap, w - 1, 0), grains.First(w, w - 1, h - 1) + grains.Second(w, w - 1, h - 1)), 237);
    for (int x : {0, w - 1}) {
        EXPECT_EQ(Minus(PixelAtRow(bitmap, x, 0), grains.First(w, x, 0) + grains.Second(w, x, 0)), 19) << "x " << x;
    }
}

TEST(ShadeBevel, NarrowOrOneRowBitmapsGetTheRampWithoutStrips) {
    struct Case {
        int w, h, grainsPerPixel;
    };
    // Width 5 makes the strips 0 wide; height 1 leaves no room for the pass.
    const Case cases[] = {{5, 10, 2}, {1, 7, 2}, {400, 1, 1}, {3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        CPaletteBitmap bitmap;
        GrainRecorder recorder;
        FillShadeBackground(bitmap, SHADE_BEVEL, c.w, c.h, GreyScheme());
        // The count is asserted first because it fixes where the second grains start; the indices
        // below rely on it.
        ASSERT_EQ(recorder.DrawsTaken(), long(c.grainsPerPixel) * c.w * c.h);
        const std::vector<int> grains = recorder.Grains(long(c.grainsPerPixel) * c.w * c.h);
        for (int r = 0; r < c.h; ++r) {
            // The ramp depends on the row alone, so column 0 gives the value for the whole row,
            // and a strip would show as a column that departs from it. The second grain of a pixel
            // lies h rows after the first: for 5 x 10, x 2 in row 3 has grains 17 and 67.
            const int rowStartBase = Minus(PixelAtRow(bitmap, 0, r), c.grainsPerPixel == 2
                                                                         ? grains[std::size_t(r * c.w)] +
                                                                               grains[std::size_t((c.h + r) * c.w)]
                                                                         : grains[std::size_t(r * c.w)]);
            if (r == 0) {
                EXPECT_EQ(rowStartBase, 19);
            }
            for (int x = 0; x < c.w; ++x) {
                int grain = grains[std::size_t(r * c.w + x)];
                if (c.grainsPerPixel == 2) grain += grains[std::size_t((c.h + r) * c.w + x)];
                EXPECT_EQ(Minus(PixelAtRow(bitmap, x, r), grain), rowStartBase) << "x " << x << ", row " << r;
            }
        }
    }
}

// ---- kind 8: hairlines -------------------------------------------------------

TEST(ShadeHairlines, StrokesAddAColourIndexOverARampWithUncentredGrain) {
    const int w = 400, h = 300;
    CPaletteBitmap bitmap;
    GrainRecorder recorder;
    FillShadeBackground(bitmap, SHADE_HAIRLINES, w, h, GreyScheme());
    const std::vector<int> draws = recorder.Draws(800 + long(w) * h);
    // The noise draws follow the 800 stroke draws, and draw / 2047 is used as it is, 0 to 16,
    // without the shift by 8.
    auto noise = [&](int x, int r) { return draws[std::size_t(800 + long(r) * w + x)] / 2047; };
    // Each quotient drops its own fraction, so the two must not be joined into one: x 0 in row 299
    // gives 99 + 98 = 197.
    auto ramp = [&](int x, int r) { return (99 * (w - x)) / w + (99 * r) / h; };

    // Strokes never reach column 0.
    EXPECT_EQ(Minus(PixelAt(bitmap, 0, 0), noise(0, h - 1)), 99 + 98);
    EXPECT_EQ(Minus(PixelAt(bitmap, 0, h - 1), noise(0, 0)), 99);

    long strokePixels = 0;
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            // What remains after ramp and noise is the strokes' share. With at most 197 + 16 + 40
            // = 253 the sum stays within a byte.
            const int stroke = Minus(PixelAtRow(bitmap, x, r), ramp(x, r) + noise(x, r));
            ASSERT_LE(stroke, 40) << "x " << x << ", row " << r;
            if (stroke != 0) ++strokePixels;
        }
    }
    // Where the strokes fall depends on the thread's state, so only a lower bound is asked for.
    EXPECT_GT(strokePixels, 200);
}

TEST(ShadeHairlines, SizesBeyond32767GetNoStrokesButStillTheRamp) {
    for (const auto& size : {std::vector<int>{40000, 2}, std::vector<int>{2, 40000}}) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        CPaletteBitmap bitmap;
        GrainRecorder recorder;
        FillShadeBackground(bitmap, SHADE_HAIRLINES, w, h, GreyScheme());
        // Without stroke draws the noise starts at draw 0 and not at 800, so the index below has
        // no offset.
        ASSERT_EQ(recorder.DrawsTaken(), long(w) * h);
        const std::vector<int> draws = recorder.Draws(long(w) * h);
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x) {
                const int expected = (99 * (w - x)) / w + (99 * r) / h + draws[std::size_t(long(r) * w + x)] / 2047;
                ASSERT_EQ(PixelAtRow(bitmap, x, r), expected) << "x " << x << ", row " << r;
            }
        }
    }
}

}  // namespace
