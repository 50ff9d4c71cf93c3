// The dialogs' background buffer: kept while the size stays, made again when
// it changes, a new pattern on every paint, and what reaches the target is
// the pattern through the shade palette.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/shade_background_paint.h"
#include "dib_section.h"
#include "framework/gdi.h"
#include "shade/shade_patterns.h"

namespace {

using kestrava::MemoryDC;
using kestrava::SelectObjectGuard;
using kestrava::ShadeBackgroundPaint;
using kestrava::test::DibSection;

// Paints into a top-down 32-bit DIB of the size and returns its pixels.
std::vector<std::uint32_t> PaintInto(ShadeBackgroundPaint& paint, int kind, int width, int height) {
    // The target is new on each call, so the returned pixels come from this one paint.
    DibSection target(width, height);
    MemoryDC dc(nullptr);
    {
        // The inner scope ends the selection before the DC and the bitmap are destroyed, since GDI
        // does not delete a bitmap that is still selected into a DC.
        SelectObjectGuard selected(dc.Get(), target.Get());
        paint.Paint(dc.Get(), kind, width, height);
        ::GdiFlush();
    }
    // Copied only after GdiFlush: GDI may batch its drawing, and a DIB section's bits read before
    // the batch is done can be stale.
    return std::vector<std::uint32_t>(target.Bits(), target.Bits() + std::size_t(width) * std::size_t(height));
}

TEST(ShadeBackgroundPaint, KeepsItsBufferWhileTheSizeStaysAndPaintsNewGrainEachTime) {
    ShadeBackgroundPaint paint;
    const std::vector<std::uint32_t> first = PaintInto(paint, SHADE_BEVEL, 64, 48);
    // Both are remembered from the first paint, to show below that an equal size makes neither a
    // new DC nor new pixel memory.
    const HDC buffer = paint.Buffer().Context();
    const std::uint32_t* pixels = paint.Buffer().Pixels();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(paint.Buffer().Width(), 64);
    EXPECT_EQ(paint.Buffer().Height(), 48);

    const std::vector<std::uint32_t> second = PaintInto(paint, SHADE_BEVEL, 64, 48);
    EXPECT_EQ(paint.Buffer().Context(), buffer) << "same size: the same buffer";
    EXPECT_EQ(paint.Buffer().Pixels(), pixels);
    EXPECT_NE(first, second) << "new grain on every paint";

    // Only the dimensions are compared after a resize, because a newly made DC may be given the
    // old handle value again.
    PaintInto(paint, SHADE_BEVEL, 80, 30);
    EXPECT_EQ(paint.Buffer().Width(), 80);
    EXPECT_EQ(paint.Buffer().Height(), 30);

    // One zero dimension is enough to count as empty; the 80 x 30 buffer from the paint before
    // must be gone afterwards.
    PaintInto(paint, SHADE_BEVEL, 0, 30);
    EXPECT_EQ(paint.Buffer().Context(), nullptr) << "nothing to paint at an empty size";
}

TEST(ShadeBackgroundPaint, PaintsThePatternThroughTheShadePalette) {
    for (int kind : {SHADE_DIAGONAL, SHADE_BEVEL}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        // A width of 37 is no multiple of four, so 8-bit rows aligned to four bytes take 40;
        // mixing up width and row length would shift the picture.
        const int w = 37;
        const int h = 21;
        GrainGenerator& grain = ThreadGrainGenerator();
        // The generator's state is saved here and put back after the reference fill, so that Paint
        // draws the same grain. Without that the two patterns would differ.
        const GrainGenerator start = grain;
        CPaletteBitmap expected;
        FillShadeBackground(expected, kind, w, h);
        grain = start;

        ShadeBackgroundPaint paint;
        const std::vector<std::uint32_t> painted = PaintInto(paint, kind, w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The reference is stored bottom-up and the target top-down: with h 21, y 0 reads
                // stored row 20.
                const std::uint8_t index =
                    expected.GetBits()[std::size_t(h - 1 - y) * std::size_t(expected.GetRowBytes()) + std::size_t(x)];
                // The palette follows the 40-byte bitmap header, four bytes an entry in the order
                // blue, green, red; index 3 starts at byte 52.
                const std::uint8_t* entry = expected.GetBlock() + 40 + 4 * index;
                const std::uint32_t colour = std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
                // The top byte is masked off because a 32-bit GDI pixel carries no colour in it.
                ASSERT_EQ(painted[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFFu, colour)
                    << "x " << x << ", y " << y;
            }
        }
    }
}

}  // namespace
