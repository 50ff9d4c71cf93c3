// The shade kinds written the plain way: one grain draw after another in
// the order the pixels are visited. The tests hold the program's fast
// patterns to these bytes and to the grain state this leaves behind.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "shade_serial_reference.h"

namespace {

// The 8-bit pixel rows of a bitmap; r = 0 is the bottom row of the picture.
struct Rows {
    std::uint8_t* bits;
    std::size_t rowBytes;
    int width;
    int height;

    std::uint8_t* Row(int r) const { return bits + static_cast<std::size_t>(r) * rowBytes; }
};

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }  // low 8 bits

// (scale * numerator) / denominator, truncated.
int Scaled(std::int64_t scale, std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>((scale * numerator) / denominator);
}

// (t * t * t) / 16384; t stays within -127..128.
constexpr int Curve(int t) { return (t * t * t) / 16384; }

// The cubic ramp of kinds 4, 5 and 7 at position t: flat in the middle.
int CubicRamp(int t, int steepness) { return (Curve(t) * steepness) / 128 + 128; }

// Sets every pixel of row r to rowValue(r) plus one grain.
template <typename RowValue>
void FillRowsFlat(const Rows& rows, GrainGenerator& grain, RowValue rowValue) {
    for (int r = 0; r < rows.height; ++r) {
        const int value = rowValue(r);
        std::uint8_t* row = rows.Row(r);
        for (int x = 0; x < rows.width; ++x) row[x] = Byte(value + grain.Grain());
    }
}

// Sets every pixel of column x to columnValue(x) plus one grain, visiting
// column by column.
template <typename ColumnValue>
void FillColumnsFlat(const Rows& rows, GrainGenerator& grain, ColumnValue columnValue) {
    for (int x = 0; x < rows.width; ++x) {
        const int value = columnValue(x);
        for (int r = 0; r < rows.height; ++r) rows.Row(r)[x] = Byte(value + grain.Grain());
    }
}

template <typename ColumnValue>
std::vector<int> ColumnTable(int width, ColumnValue columnValue) {
    std::vector<int> table(static_cast<std::size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x) table[static_cast<std::size_t>(x)] = columnValue(x);
    return table;
}

void FillDiagonalLinear(const Rows& rows, GrainGenerator& grain) {
    const int w = rows.width;
    const int h = rows.height;
    const std::vector<int> column = ColumnTable(w, [w](int x) { return Scaled(119, w - x, w) + 8; });
    for (int r = 0; r < h; ++r) {
        const int k = Scaled(119, r, h);
        std::uint8_t* row = rows.Row(r);
        for (int x = 0; x < w; ++x) row[x] = Byte(column[static_cast<std::size_t>(x)] + k + grain.Grain());
    }
}

// Kind 6's level for s = cx + cy, the sum of a column's and a row's curve:
// ((s * 120) / 128 + 128) limited to 8-247 so that the grain never wraps
// past 0 or 255. Looked up rather than computed, which keeps the inner loop
// down to two loads, the grain and a store.
constexpr int kCurveMin = -125;  // Curve(-127)
constexpr int kCurveMax = 128;   // Curve(128)
static_assert(Curve(-127) == kCurveMin && Curve(128) == kCurveMax, "curve range of t in -127..128");

struct DiagonalLevels {
    std::uint8_t level[2 * (kCurveMax - kCurveMin) + 1];

    constexpr DiagonalLevels() : level() {
        for (int s = 2 * kCurveMin; s <= 2 * kCurveMax; ++s) {
            const int v = (s * 120) / 128 + 128;
            level[s - 2 * kCurveMin] = static_cast<std::uint8_t>(v < 8 ? 8 : v > 247 ? 247 : v);
        }
    }
};
constexpr DiagonalLevels kDiagonalLevels;

void FillDiagonal(const Rows& rows, GrainGenerator& grain) {
    const int w = rows.width;
    const int h = rows.height;
    // Per column its curve, per row a window into the level table.
    const std::vector<int> column =
        ColumnTable(w, [w](int x) { return Curve(Scaled(255, w - x, w) - 127) - kCurveMin; });
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* levels = kDiagonalLevels.level + (Curve(Scaled(255, r, h) - 127) - kCurveMin);
        std::uint8_t* row = rows.Row(r);
        for (int x = 0; x < w; ++x) row[x] = Byte(levels[column[static_cast<std::size_t>(x)]] + grain.Grain());
    }
}

// A flatter vertical ramp, then a second pass adding a lit strip along the
// left edge and a shaded strip along the right edge, m pixels wide at
// mid-height and narrowing parabolically toward the top and bottom.
void FillBevel(const Rows& rows, GrainGenerator& grain) {
    const int w = rows.width;
    const int h = rows.height;
    FillRowsFlat(rows, grain, [h](int r) { return CubicRamp(Scaled(255, r, h) - 127, 112); });
    // The strip pass divides by (h * h) / 4, which is 0 below a height of 2.
    if (h < 2) return;

    const int m = std::min(w / 6, 16);
    const std::int64_t q = (std::int64_t{h} * h) / 4;
    const int halfWidth = w / 2;
    for (int r = 0; r < h; ++r) {
        const std::int64_t a = r - h / 2;
        const std::int64_t inner = (a * m * a) / q + halfWidth - m;
        // The lit strip is x < w/2 - inner, the shaded one x > w/2 + inner;
        // no column is ever in both, and with m = 0 neither has any.
        const int litEnd = m == 0 ? 0 : static_cast<int>(std::clamp<std::int64_t>(halfWidth - inner, 0, w));
        const int shadedBegin =
            m == 0 ? w : static_cast<int>(std::clamp<std::int64_t>(halfWidth + inner + 1, litEnd, w));

        std::uint8_t* row = rows.Row(r);
        int x = 0;
        for (; x < litEnd; ++x) row[x] = Byte(247 - Scaled(128, x, m) + grain.Grain());
        for (; x < shadedBegin; ++x) row[x] = Byte(row[x] + grain.Grain());
        for (; x < w; ++x) row[x] = Byte(Scaled(128, w - x, m) + 8 + grain.Grain());
    }
}

// Short random diagonal strokes over a straight diagonal ramp, with a grain
// that is not centred.
void FillHairlines(CPaletteBitmap& bitmap, const Rows& rows, GrainGenerator& grain) {
    const int w = rows.width;
    const int h = rows.height;
    bitmap.Clear();

    // The stroke coordinates divide by 32767 / size; outside 1-32767 that is
    // a division by zero, so such sizes get no strokes and take none of
    // their draws.
    constexpr int kMaxDraw = 32767;
    if (w >= 1 && w <= kMaxDraw && h >= 1 && h <= kMaxDraw) {
        const int dx = kMaxDraw / w;
        const int dy = kMaxDraw / h;
        const int dm = kMaxDraw / std::min(w, h);
        for (int stroke = 0; stroke < 200; ++stroke) {
            const int x0 = grain.Draw() / dx;
            const int y0 = grain.Draw() / dy;
            const int length = (grain.Draw() / dm) / 2;
            const auto index = static_cast<std::uint8_t>(grain.Draw() / 819);
            for (int i = 0; i < length; ++i) {
                if (x0 - i > 0 && y0 + i < h) bitmap.SetPixelIndex(x0 - i, y0 + i, index);
                if (x0 + i < w && y0 - i > 0) bitmap.SetPixelIndex(w - x0 + i, y0 - i, index);
            }
        }
    }

    const std::vector<int> column = ColumnTable(w, [w](int x) { return Scaled(99, w - x, w); });
    for (int r = 0; r < h; ++r) {
        const int rowRamp = Scaled(99, r, h);
        std::uint8_t* row = rows.Row(r);
        for (int x = 0; x < w; ++x) {
            row[x] = Byte(row[x] + column[static_cast<std::size_t>(x)] + rowRamp + grain.Draw() / 2047);
        }
    }
}

void FillNoise(const Rows& rows, GrainGenerator& grain) {
    for (int r = 0; r < rows.height; ++r) {
        std::uint8_t* row = rows.Row(r);
        for (int x = 0; x < rows.width; ++x) row[x] = Byte(grain.Draw() / 2047 + 120);
    }
}

void FillKind(CPaletteBitmap& bitmap, const Rows& rows, int kind, GrainGenerator& grain) {
    const int w = rows.width;
    const int h = rows.height;
    switch (kind) {
        case SHADE_DIAGONAL_LINEAR:
            FillDiagonalLinear(rows, grain);
            break;
        case SHADE_VERTICAL_LINEAR:
            FillRowsFlat(rows, grain, [h](int r) { return Scaled(239, r, h) + 8; });
            break;
        case SHADE_HORIZONTAL_LINEAR:
            FillColumnsFlat(rows, grain, [w](int x) { return Scaled(239, w - x, w) + 8; });
            break;
        case SHADE_VERTICAL:
            FillRowsFlat(rows, grain, [h](int r) { return CubicRamp(Scaled(255, r, h) - 127, 120); });
            break;
        case SHADE_HORIZONTAL:
            FillColumnsFlat(rows, grain, [w](int x) { return CubicRamp(Scaled(255, w - x, w) - 127, 120); });
            break;
        case SHADE_DIAGONAL:
            FillDiagonal(rows, grain);
            break;
        case SHADE_BEVEL:
            FillBevel(rows, grain);
            break;
        case SHADE_HAIRLINES:
            FillHairlines(bitmap, rows, grain);
            break;
        default:
            FillNoise(rows, grain);
            break;
    }
}

}  // namespace

namespace shade_test {

void SerialFillShadePixels(CPaletteBitmap& bitmap, int kind, GrainGenerator& grain) {
    if (!bitmap.IsValid() || bitmap.GetHeader().biBitCount != 8) return;
    const Rows rows{bitmap.GetBits(), static_cast<std::size_t>(bitmap.GetRowBytes()), bitmap.GetWidth(),
                    bitmap.GetHeight()};
    FillKind(bitmap, rows, kind, grain);
}

void SerialFillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height, const ShadeColors& colors,
                               GrainGenerator& grain) {
    if (!bitmap.Create(width, height, 8)) return;
    WriteShadePalette(bitmap, colors);
    bitmap.BlendPalette(kestrava::MakeRgb(240, 240, 240), 5);
    SerialFillShadePixels(bitmap, kind, grain);
}

}  // namespace shade_test
