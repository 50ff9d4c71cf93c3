// The palette bitmap and the shade patterns with fuzzed kinds, sizes and
// colours, built as two targets of the same code paths:
//   - shade_small: bitmaps of at most 2^10 pixels, up to 160 wide (every
//     vector width of the grain engines and their remainders), at tens of
//     thousands of inputs a second;
//   - shade_large (KESTRAVA_SHADE_FUZZ_LARGE): rows up to 1024 wide within
//     2^14 pixels, and for a bitmap or a background, one size in sixteen,
//     one dimension at an extreme value while the other is at most 1, which
//     exercises the size checks and their overflow edges. The edges are in
//     the dimensions, not in the pixel count: a larger area would only cost
//     time (at 2^18 pixels the target ran about 500 inputs a second).
// An input makes at most kMaxWholeBitmapOperations operations that visit a
// whole bitmap, so that its cost follows its sizes, not its length.
// Properties: what is created has the size asked for and a consistent
// layout; the sanitizers watch every access.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"

namespace {

#if defined(KESTRAVA_SHADE_FUZZ_LARGE)
constexpr int kMaxPixels = 1 << 14;
constexpr int kMaxWidth = 1024;
constexpr bool kExtremeSizes = true;
#else
constexpr int kMaxPixels = 1 << 10;
constexpr int kMaxWidth = 160;
constexpr bool kExtremeSizes = false;
#endif
constexpr int kMaxWholeBitmapOperations = 4;
// A bitmap 2^31 - 1 pixels wide at 1 or 4 bits per pixel is valid and takes
// up to a gigabyte, which costs most of a second under the sanitizers to
// allocate (and two pass the fuzzer's memory limit): valid sizes above this
// are not made. Sizes too large for a DIB are always asked for.
constexpr std::int64_t kMaxMadeBytes = std::int64_t{64} << 20;

int Kind(FuzzedDataProvider& in) {
    // Mostly the kinds there are (and their neighbours), sometimes anything.
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-2, 10) : in.ConsumeIntegral<int>();
}

void Size(FuzzedDataProvider& in, int& width, int& height, bool extremes = true) {
    if (kExtremeSizes && extremes && in.ConsumeIntegralInRange<int>(0, 15) == 0) {
        constexpr int kExtremes[] = {INT_MIN, -1, 0, 1, 32767, 32768, 65536, INT_MAX};
        const int extreme = in.PickValueInArray(kExtremes);
        const int small = in.ConsumeIntegralInRange<int>(-1, 1);
        if (in.ConsumeBool()) {
            width = extreme, height = small;
        } else {
            width = small, height = extreme;
        }
        // A bitmap no pixel wide but 2^31 rows high is valid and empty, and
        // the patterns still visit each row: cheap per row, but not 2^31 of
        // them. No window is that high.
        if (width == 0 && height > 65536) {
            height = 65536;
        }
        return;
    }
    width = in.ConsumeIntegralInRange<int>(-4, kMaxWidth);
    height = in.ConsumeIntegralInRange<int>(-4, kMaxPixels / (width > 0 ? width : 1));
}

ShadeColors Colors(FuzzedDataProvider& in) {
    ShadeColors colors;
    colors.shadow = in.ConsumeIntegral<COLORREF>();
    colors.face = in.ConsumeIntegral<COLORREF>();
    colors.highlight = in.ConsumeIntegral<COLORREF>();
    return colors;
}

std::int64_t RowBytes(int width, int bitCount) {
    return ((std::int64_t{width} * bitCount + 31) / 32) * 4;
}

void CheckLayout(const CPaletteBitmap& bitmap, int width, int height, int bitCount) {
    FUZZ_CHECK(bitmap.IsValid());
    FUZZ_CHECK(bitmap.GetWidth() == width && bitmap.GetHeight() == height);
    FUZZ_CHECK(bitmap.GetHeader().biBitCount == bitCount);
    const std::int64_t rowBytes = RowBytes(width, bitCount);
    FUZZ_CHECK(bitmap.GetRowBytes() == rowBytes);
    FUZZ_CHECK(bitmap.GetHeader().biSizeImage == rowBytes * height);
}

void Background(FuzzedDataProvider& in, CPaletteBitmap& bitmap) {
    const int kind = Kind(in);
    int width = 0;
    int height = 0;
    Size(in, width, height);
    FillShadeBackground(bitmap, kind, width, height, Colors(in));
    // Any size a window can have is made; a size too large for a DIB is not.
    if (width > 0 && height > 0 && std::int64_t{width} * height <= kMaxPixels) {
        CheckLayout(bitmap, width, height, 8);
        FUZZ_CHECK(bitmap.GetPaletteSize() == 1024);
    }
}

// A button's looks. The focus lines run the button's length less the margins,
// so the margin is bounded like the sizes, and no size is extreme here.
void Looks(FuzzedDataProvider& in) {
    int width = 0;
    int height = 0;
    Size(in, width, height, false);
    const int margin = in.ConsumeIntegralInRange<int>(-64, 64);
    ShadeLooks looks;
    BuildShadeLooks(looks, width, height, margin, Colors(in));
    if (width > 0 && height > 0 && looks.normal.IsValid()) {
        for (const CPaletteBitmap* look : {&looks.normal, &looks.pressed, &looks.disabled, &looks.hover}) {
            CheckLayout(*look, width, height, 8);
        }
    }
}

void BitmapOperations(FuzzedDataProvider& in, CPaletteBitmap& bitmap) {
    int width = 0;
    int height = 0;
    Size(in, width, height);
    const auto bitCount = in.ConsumeIntegral<std::uint16_t>();
    const int normalised = bitCount <= 1 ? 1 : bitCount <= 4 ? 4 : bitCount <= 8 ? 8 : 24;
    // The DIB's fields: a signed 32-bit row length and an unsigned 32-bit
    // total (header, palette of up to 256 entries, pixels).
    const std::int64_t rowBytes = RowBytes(width, normalised);
    const std::int64_t totalBytes = 40 + 4 * (normalised <= 8 ? std::int64_t{1} << normalised : 0) +
                                    rowBytes * (height > 0 ? height : 0);
    const bool bFits = width >= 0 && height >= 0 && rowBytes <= INT_MAX && totalBytes <= UINT_MAX;
    if (bFits && totalBytes > kMaxMadeBytes) {
        return;
    }
    if (bitmap.Create(width, height, bitCount) != nullptr) {
        CheckLayout(bitmap, width, height, normalised);
    } else {
        // Refused only for a size that does not fit.
        FUZZ_CHECK(!bFits);
    }
    CPaletteBitmap copy;
    int nWholeBitmap = 0;
    while (in.remaining_bytes() > 0) {
        const int operation = in.ConsumeIntegralInRange<int>(0, 5);
        if (operation >= 3 && ++nWholeBitmap > kMaxWholeBitmapOperations) {
            continue;
        }
        switch (operation) {
            case 0:
                bitmap.SetPixelIndex(in.ConsumeIntegral<std::int32_t>(), in.ConsumeIntegral<std::int32_t>(),
                                     in.ConsumeIntegral<std::uint8_t>());
                break;
            case 1:
                bitmap.SetPaletteEntry(in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
                                       in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
                break;
            case 2:
                bitmap.BlendPalette(in.ConsumeIntegral<COLORREF>(), in.ConsumeIntegral<std::int32_t>());
                break;
            case 3:
                bitmap.Clear();
                break;
            case 4:
                copy.CopyFrom(bitmap);
                FUZZ_CHECK(copy.IsValid() == bitmap.IsValid());
                if (bitmap.IsValid()) {
                    FUZZ_CHECK(copy.GetTotalSize() == bitmap.GetTotalSize());
                }
                break;
            default:
                FillShadePixels(bitmap, Kind(in));
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    CPaletteBitmap bitmap;
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            Background(in, bitmap);
            // Regenerated at another size, as on every paint.
            Background(in, bitmap);
            break;
        case 1:
            Looks(in);
            break;
        default:
            BitmapOperations(in, bitmap);
            break;
    }
    return 0;
}
