/*
 * Checks CPaletteBitmap, a bitmap kept as one block of 40-byte header, palette and pixel rows, by
 * comparing the raw bytes of that block with offsets worked out by hand. Create comes first in
 * nearly every test, because it fixes the row length and palette size on which the later writes
 * depend. The palette and pixel tests usually clear the rows before acting, so that a write
 * straying out of the palette shows up as a nonzero byte. The last tests follow ownership of the
 * block through copying, which duplicates it, and moving, which hands it over.
 */
#include "shade/palette_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shade_test_support.h"

namespace {

using shade_test::PaletteAt;
using shade_test::PixelAt;
using shade_test::ReservedAt;
using shade_test::Rgb;

// Bytes promote to int, so the top one is widened to unsigned first: 0x80 shifted left by 24 would
// not fit a signed int.
std::uint32_t ReadU32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// One call of Create and the layout it must give. The first row of fields is the input, the second
// the expected result.
struct SizeCase {
    int width, height, bitCountIn;
    // A row is the pixel bits rounded up to bytes, then to a multiple of 4: 9 pixels at 8 bits
    // take 9 bytes, stored as 12; 33 at 1 bit take 5, stored as 8. Bit counts go up to the next of
    // 1, 4, 8 and 24, with 0 becoming 1 and larger values held at 24. At 24 bits there is no
    // palette.
    int bitCount, paletteEntries, rowBytes;
};

// Row padding to 4 bytes and the normalisation of the bit count.
const SizeCase kSizeCases[] = {
    {7, 3, 8, 8, 256, 8},   {8, 3, 8, 8, 256, 8},    {9, 3, 8, 8, 256, 12},  {1, 3, 8, 8, 256, 4},
    {0, 3, 8, 8, 256, 0},   {5, 0, 8, 8, 256, 8},    {7, 2, 0, 1, 2, 4},     {33, 2, 1, 1, 2, 8},
    {9, 2, 2, 4, 16, 8},    {7, 2, 3, 4, 16, 4},     {7, 2, 5, 8, 256, 8},   {7, 2, 6, 8, 256, 8},
    {7, 2, 9, 24, 0, 24},   {7, 2, 16, 24, 0, 24},   {7, 2, 32, 24, 0, 24},  {5, 2, 65535, 24, 0, 16},
};

TEST(PaletteBitmapCreate, HeaderSizesAndBlockLayoutFollowWidthAndBitCount) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bitCountIn << " bits");
        CPaletteBitmap bitmap;
        const std::uint8_t* block = bitmap.Create(c.width, c.height, static_cast<std::uint16_t>(c.bitCountIn));
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(bitmap.IsValid());
        EXPECT_EQ(block, bitmap.GetBlock());

        // Zero when either side is zero. Such a bitmap still counts as valid and has its header
        // and palette.
        const std::uint32_t imageBytes = std::uint32_t(c.rowBytes) * std::uint32_t(c.height);
        EXPECT_EQ(bitmap.GetRowBytes(), c.rowBytes);
        EXPECT_EQ(bitmap.GetPaletteSize(), std::uint32_t(4 * c.paletteEntries));
        // For 7 x 3 at 8 bits: 40 + 1024 + 24 = 1088 bytes.
        EXPECT_EQ(bitmap.GetTotalSize(), 40 + std::uint32_t(4 * c.paletteEntries) + imageBytes);
        EXPECT_EQ(bitmap.GetBits(), block + 40 + 4 * c.paletteEntries);

        // The block opens with the header, little-endian, at the DIB offsets.
        EXPECT_EQ(ReadU32(block + 0), 40u);
        EXPECT_EQ(static_cast<int>(ReadU32(block + 4)), c.width);
        // A positive height marks the rows as bottom-up in a DIB.
        EXPECT_EQ(static_cast<int>(ReadU32(block + 8)), c.height);
        EXPECT_EQ(ReadU16(block + 12), 1);
        EXPECT_EQ(ReadU16(block + 14), c.bitCount);
        // Compression 0 is BI_RGB, plain uncompressed pixels.
        EXPECT_EQ(ReadU32(block + 16), 0u);
        EXPECT_EQ(ReadU32(block + 20), imageBytes);
        for (int offset = 24; offset < 40; offset += 4) EXPECT_EQ(ReadU32(block + offset), 0u) << "offset " << offset;
        EXPECT_EQ(std::memcmp(block, &bitmap.GetHeader(), 40), 0);
    }
}

// Reaches the empty state in four ways: never created, refused for a negative width or height, and
// refused for size.
TEST(PaletteBitmapCreate, EmptyBitmapHasNoBlockAndIgnoresEveryOperation) {
    CPaletteBitmap fresh;
    CPaletteBitmap negativeWidth;  // negative sizes release what was held
    negativeWidth.Create(8, 8, 8);
    EXPECT_EQ(negativeWidth.Create(-1, 4, 8), nullptr);
    CPaletteBitmap negativeHeight;
    negativeHeight.Create(8, 8, 8);
    EXPECT_EQ(negativeHeight.Create(4, -1, 8), nullptr);
    CPaletteBitmap tooLarge;  // rows or total beyond what a 32-bit DIB can describe
    // 70000 rows of 70000 bytes make 4,900,000,000, more than 32 bits can hold.
    EXPECT_EQ(tooLarge.Create(70000, 70000, 8), nullptr);
    // Here a single row is already too long: 0x7FFFFFFF pixels of 3 bytes each.
    EXPECT_EQ(tooLarge.Create(0x7FFFFFFF, 1, 24), nullptr);

    for (CPaletteBitmap* bitmap : {&fresh, &negativeWidth, &negativeHeight, &tooLarge}) {
        EXPECT_FALSE(bitmap->IsValid());
        EXPECT_EQ(bitmap->GetBits(), nullptr);
        EXPECT_EQ(bitmap->GetBlock(), nullptr);
        // None of these may touch memory.
        bitmap->SetPaletteEntry(0, 1, 2, 3);
        bitmap->BlendPalette(0xFFFFFF, 50);
        bitmap->SetPixelIndex(0, 0, 7);
        bitmap->Clear();
        EXPECT_FALSE(bitmap->IsValid());
    }
    EXPECT_EQ(fresh.GetHeader().biSize, 40u);
    EXPECT_EQ(fresh.GetWidth(), 0);
    EXPECT_EQ(fresh.GetPaletteSize(), 0u);
    // The total counts the header even when there is no block, so a nonzero size does not prove
    // that there is memory to read; IsValid does.
    EXPECT_EQ(fresh.GetTotalSize(), 40u);
}

TEST(PaletteBitmapCreate, RecreatingReplacesSizeAndBlock) {
    CPaletteBitmap bitmap;
    bitmap.Create(10, 10, 8);
    ASSERT_NE(bitmap.Create(3, 2, 4), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(bitmap.GetPaletteSize(), 64u);
    // 3 pixels at 4 bits need 2 bytes, padded to 4, and two rows make the final 8. The palette is
    // 16 entries of 4 bytes.
    EXPECT_EQ(bitmap.GetTotalSize(), 40u + 64u + 8u);
}

// The palette lies in blue, green, red, reserved order right after the header.
TEST(PaletteBitmapPalette, EntriesAreStoredBlueGreenRedAndOnlyWithinThePalette) {
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(4, 2, 8));
    bitmap.SetPaletteEntry(0, 10, 20, 30);
    bitmap.SetPaletteEntry(255, 200, 100, 50);
    const std::uint8_t* block = bitmap.GetBlock();
    EXPECT_EQ((std::vector<int>{block[40], block[41], block[42], block[43]}), (std::vector<int>{30, 20, 10, 0}));
    // Entry 255 starts at 40 + 4 * 255 = 1060, the last four bytes before the pixels.
    EXPECT_EQ((std::vector<int>{block[1060], block[1061], block[1062], block[1063]}),
              (std::vector<int>{50, 100, 200, 0}));

    // A 4-bit palette has 16 entries: index 16 would land in the pixel rows.
    CPaletteBitmap small;
    ASSERT_TRUE(small.Create(8, 2, 4));
    small.Clear();
    small.SetPaletteEntry(15, 1, 2, 3);
    small.SetPaletteEntry(16, 9, 9, 9);
    // 255 is the highest index the 8-bit parameter can carry.
    small.SetPaletteEntry(255, 9, 9, 9);
    EXPECT_EQ(PaletteAt(small, 15), (Rgb{1, 2, 3}));
    const std::uint8_t* bits = small.GetBits();
    EXPECT_EQ(std::vector<int>(bits, bits + 8), std::vector<int>(8, 0));

    // True colour has no palette at all.
    CPaletteBitmap trueColour;
    ASSERT_TRUE(trueColour.Create(2, 1, 24));
    trueColour.Clear();
    trueColour.SetPaletteEntry(0, 9, 9, 9);
    // A full blend to white would turn any byte it touched into 255.
    trueColour.BlendPalette(0xFFFFFF, 100);
    EXPECT_EQ(std::vector<int>(trueColour.GetBits(), trueColour.GetBits() + 8), std::vector<int>(8, 0));
}

TEST(PaletteBitmapPalette, SetPaletteCopiesNoMoreEntriesThanThePaletteHas) {
    std::vector<std::uint8_t> entries(4 * 256);
    // Since 7 is odd, the values repeat only after 256 bytes, so neighbouring entries differ and a
    // shifted copy cannot match.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<std::uint8_t>(i * 7 + 1);

    CPaletteBitmap full;
    ASSERT_TRUE(full.Create(4, 2, 8));
    full.SetPalette(entries.data(), 256);
    EXPECT_EQ(std::memcmp(full.GetBlock() + 40, entries.data(), entries.size()), 0);

    // Sixteen entries of a 4-bit palette; the pixel rows behind it untouched.
    CPaletteBitmap small;
    ASSERT_TRUE(small.Create(8, 2, 4));
    small.Clear();
    small.SetPalette(entries.data(), 256);
    EXPECT_EQ(std::memcmp(small.GetBlock() + 40, entries.data(), 64), 0);
    EXPECT_EQ(std::vector<int>(small.GetBits(), small.GetBits() + 8), std::vector<int>(8, 0));

    // Fewer entries than the palette: the rest keep what they held.
    full.SetPaletteEntry(3, 9, 8, 7);
    // Starts at the second source entry, so palette entries 0 and 1 must change from the earlier
    // copy, while entry 3 lies past the count of 2.
    full.SetPalette(entries.data() + 4, 2);
    EXPECT_EQ(std::memcmp(full.GetBlock() + 40, entries.data() + 4, 8), 0);
    EXPECT_EQ(PaletteAt(full, 3), (Rgb{9, 8, 7}));
}

struct BlendCase {
    int percent;
    Rgb entry;
    Rgb colour;
    // Each channel is (entry * (100 - percent) + colour * percent) / 100, rounded toward zero: 255
    // toward 240 at 5 % gives 25425 / 100 = 254. At 150 %, 100 toward 0 gives -50, which is kept
    // as 206.
    Rgb expected;
};

const BlendCase kBlendCases[] = {
    {0, {12, 34, 56}, {240, 240, 240}, {12, 34, 56}},
    {100, {12, 34, 56}, {1, 2, 3}, {1, 2, 3}},
    {5, {0, 0, 0}, {240, 240, 240}, {12, 12, 12}},
    {5, {255, 255, 255}, {240, 240, 240}, {254, 254, 254}},
    // Channels apart: red toward red, blue toward blue.
    {50, {0, 100, 200}, {100, 0, 0}, {50, 50, 100}},
    {20, {160, 160, 160}, {255, 0, 100}, {179, 128, 148}},
    // Beyond 0-100 the arithmetic goes on unclamped; the low 8 bits are kept.
    {150, {100, 100, 100}, {200, 0, 50}, {250, 206, 25}},
    {-50, {100, 100, 100}, {200, 0, 50}, {50, 150, 125}},
};

TEST(PaletteBitmapPalette, BlendPaletteMovesEveryEntryTowardTheColourPerChannel) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% of " << c.entry << " toward " << c.colour);
        CPaletteBitmap bitmap;
        // One pixel is enough, since the palette has 256 entries at 8 bits whatever the size.
        ASSERT_TRUE(bitmap.Create(1, 1, 8));
        for (int i = 0; i < 256; ++i) {
            bitmap.SetPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(c.entry.red),
                                   static_cast<std::uint8_t>(c.entry.green), static_cast<std::uint8_t>(c.entry.blue));
        }
        // A COLORREF holds red in its low byte while the palette stores blue first, so the cases
        // with unequal channels would expose a swap.
        const COLORREF colour =
            kestrava::MakeRgb(unsigned(c.colour.red), unsigned(c.colour.green), unsigned(c.colour.blue));
        bitmap.BlendPalette(colour, c.percent);
        for (int i : {0, 1, 127, 255}) EXPECT_EQ(PaletteAt(bitmap, i), c.expected) << "entry " << i;
    }
}

TEST(PaletteBitmapPalette, BlendPaletteLeavesTheReservedByteAndPixels) {
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(3, 2, 8));
    bitmap.Clear();
    auto* block = const_cast<std::uint8_t*>(bitmap.GetBlock());
    // SetPaletteEntry leaves 0 in the fourth byte, so a recognisable value has to be written
    // straight into the block.
    block[40 + 4 * 7 + 3] = 0x5A;
    bitmap.BlendPalette(0xFFFFFF, 100);
    EXPECT_EQ(ReservedAt(bitmap, 7), 0x5A);
    EXPECT_EQ(std::vector<int>(bitmap.GetBits(), bitmap.GetBits() + 8), std::vector<int>(8, 0));
}

// (x, y) counts y from the top; rows are stored bottom-up.
TEST(PaletteBitmapPixels, SetPixelIndexAddressesBottomUpRows) {
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 3, 8));  // 8 bytes per row
    bitmap.Clear();
    std::uint8_t* bits = bitmap.GetBits();

    bitmap.SetPixelIndex(0, 0, 11);
    EXPECT_EQ(bits[2 * 8], 11) << "(0, 0) is the first byte of the last row in memory";
    bitmap.SetPixelIndex(0, 2, 22);
    EXPECT_EQ(bits[0], 22) << "(0, height - 1) is the first byte of the first row";
    bitmap.SetPixelIndex(4, 1, 33);
    // The offset is (height - 1 - y) * row bytes + x, here (3 - 1 - 1) * 8 + 4 = 12.
    EXPECT_EQ(bits[1 * 8 + 4], 33);

    // Takes in the padding too: (5, 0) would otherwise land unnoticed on byte 21, just past the
    // five pixels of its row.
    std::vector<std::uint8_t> before(bits, bits + 24);
    const int outside[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {-2147483647 - 1, 0}, {2147483647, 2147483647}};
    for (const auto& p : outside) bitmap.SetPixelIndex(p[0], p[1], 99);
    EXPECT_EQ(std::vector<std::uint8_t>(bits, bits + 24), before) << "points outside are dropped";

    // Below 8 bits a byte is not a pixel: nothing is written.
    CPaletteBitmap packed;
    ASSERT_TRUE(packed.Create(40, 2, 4));
    packed.Clear();
    // Rows are 20 bytes here, so treating x as a byte offset would put this at 20 + 39 = 59, past
    // the 40 bytes of pixels.
    packed.SetPixelIndex(39, 0, 5);
    packed.SetPixelIndex(0, 0, 5);
    EXPECT_EQ(std::vector<int>(packed.GetBits(), packed.GetBits() + 40), std::vector<int>(40, 0));
}

TEST(PaletteBitmapPixels, ClearZeroesEveryRowIncludingPadding) {
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 3, 8));
    // Three rows of 8 bytes, of which the last 3 in each are padding.
    std::memset(bitmap.GetBits(), 0xAB, 24);
    bitmap.SetPaletteEntry(3, 1, 2, 3);
    bitmap.Clear();
    EXPECT_EQ(std::vector<int>(bitmap.GetBits(), bitmap.GetBits() + 24), std::vector<int>(24, 0));
    EXPECT_EQ(PaletteAt(bitmap, 3), (Rgb{1, 2, 3})) << "the palette is not part of the pixels";
}

TEST(PaletteBitmapCopy, CopyIsEqualByteForByteAndIndependent) {
    CPaletteBitmap source;
    ASSERT_TRUE(source.Create(6, 4, 8));
    for (int i = 0; i < 256; ++i) {
        source.SetPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 7,
                               static_cast<std::uint8_t>(255 - i));
    }
    // Fills all 4 rows of 8 bytes, padding included, because the comparison below covers the whole
    // block.
    for (int n = 0; n < 32; ++n) source.GetBits()[n] = static_cast<std::uint8_t>(n * 5);

    CPaletteBitmap copy;
    copy.Create(50, 50, 24);  // whatever it held before goes
    copy.CopyFrom(source);
    ASSERT_TRUE(copy.IsValid());
    ASSERT_EQ(copy.GetTotalSize(), source.GetTotalSize());
    EXPECT_NE(copy.GetBlock(), source.GetBlock());
    EXPECT_EQ(std::memcmp(copy.GetBlock(), source.GetBlock(), source.GetTotalSize()), 0);
    EXPECT_EQ(copy.GetRowBytes(), 8);

    // Changes both palette and pixels of the copy; the source must keep its own values.
    copy.BlendPalette(0, 100);
    copy.SetPixelIndex(0, 0, 200);
    EXPECT_EQ(PaletteAt(source, 10), (Rgb{10, 7, 245}));
    // The top-left pixel is the first byte of the last of four rows, byte 24, which was filled
    // with 24 * 5 = 120.
    EXPECT_EQ(PixelAt(source, 0, 0), 3 * 8 * 5 % 256);

    CPaletteBitmap empty;
    copy.CopyFrom(empty);
    EXPECT_FALSE(copy.IsValid()) << "a copy of nothing is empty";
}

TEST(PaletteBitmapCopy, MovingHandsOverTheBlockAndEmptiesTheSource) {
    CPaletteBitmap source;
    const std::uint8_t* block = source.Create(3, 3, 8);
    CPaletteBitmap moved(std::move(source));
    // The same address shows that the block changed owner without being copied.
    EXPECT_EQ(moved.GetBlock(), block);
    EXPECT_EQ(moved.GetWidth(), 3);
    EXPECT_FALSE(source.IsValid());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    // The size goes back to zero along with the block, so the source does not describe pixels it
    // no longer has.
    EXPECT_EQ(source.GetWidth(), 0);

    CPaletteBitmap assigned;
    // Gives the target a block of its own, which the assignment has to replace.
    assigned.Create(1, 1, 8);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetBlock(), block);
    EXPECT_FALSE(moved.IsValid());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
