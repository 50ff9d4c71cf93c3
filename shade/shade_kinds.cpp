// The pixel formulas of the shade kinds. Each writes palette indices straight
// into the rows and takes one grain draw per pixel visit, in a fixed order
// (rows from the bottom, left to right; columns from the left for kinds 3
// and 5), because that order is what makes the pictures reproducible.
//
// The draws are not taken one after another: the draw a pixel gets is known
// from its place in that order, so each row is written as a run of grain
// opened at its own offset by a jump (grain_runs.h), and the calling
// thread's generator is moved on by the number of draws the serial order
// would have taken. The formulas themselves become per-row constants and
// per-column tables, worked out once. Those terms are computed in 64 bits:
// they match 32-bit arithmetic wherever that does not overflow, and stay
// defined for the tallest and widest bitmaps Create accepts.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "shade/grain_runs.h"
#include "shade/shade_patterns.h"

namespace {

using Rows = ShadeRows;

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }  // low 8 bits

// The centred grain is draw / 2047 - 8; runs add draw / 2047, so the -8 goes
// into the value the grain is added to.
constexpr int kGrainCentre = 8;

// (scale * numerator) / denominator, truncated.
int Scaled(std::int64_t scale, std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>((scale * numerator) / denominator);
}

// (t * t * t) / 16384; t stays within -127..128.
constexpr int Curve(int t) { return (t * t * t) / 16384; }

// The cubic ramp of kinds 4, 5 and 7 at position t: flat in the middle.
int CubicRamp(int t, int steepness) { return (Curve(t) * steepness) / 128 + 128; }

template <typename ColumnValue>
std::vector<std::uint8_t> ColumnTable(int width, ColumnValue columnValue) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x) table[static_cast<std::size_t>(x)] = Byte(columnValue(x));
    return table;
}

// Rows in memory order, each row's draws following the previous row's.
// rowFill(r, row, state) writes one row from the state before its first draw.
// Returns the state after the last row.
template <typename RowFill>
std::uint32_t ForEachRow(const Rows& rows, std::uint32_t state, RowFill rowFill) {
    const GrainJump nextRow = GrainJump::Ahead(std::uint64_t(std::max(rows.width, 0)));
    for (int r = 0; r < rows.height; ++r) {
        rowFill(r, rows.Row(r), state);
        state = nextRow.Apply(state);
    }
    return state;
}

// Every pixel of row r set to rowValue(r) plus one grain.
template <typename RowValue>
std::uint32_t FillRowsFlat(const Rows& rows, std::uint32_t state, RowValue rowValue) {
    const GrainLanePlan plan(1);
    return ForEachRow(rows, state, [&](int r, std::uint8_t* row, std::uint32_t rowState) {
        WriteGrainRun(row, rows.width, nullptr, Byte(rowValue(r) - kGrainCentre), GrainWrite::Set, plan, rowState);
    });
}

// Every pixel of column x set to columnValue(x) plus one grain, the grain
// drawn column by column: pixel (x, r) takes draw x * h + r, so along a row
// the draws lie h apart.
template <typename ColumnValue>
std::uint32_t FillColumnsFlat(const Rows& rows, std::uint32_t state, ColumnValue columnValue) {
    if (rows.width <= 0 || rows.height <= 0) return state;
    const std::vector<std::uint8_t> column =
        ColumnTable(rows.width, [&](int x) { return columnValue(x) - kGrainCentre; });
    const GrainLanePlan plan(std::uint64_t(rows.height));
    const GrainJump nextRow = GrainJump::Ahead(1);
    std::uint32_t rowState = state;
    for (int r = 0; r < rows.height; ++r, rowState = nextRow.Apply(rowState)) {
        WriteGrainRun(rows.Row(r), rows.width, column.data(), 0, GrainWrite::Set, plan, rowState);
    }
    return GrainJump::Ahead(rows.Pixels()).Apply(state);
}

std::uint32_t FillDiagonalLinear(const Rows& rows, std::uint32_t state) {
    const int w = rows.width;
    const int h = rows.height;
    // The +8 of the formula and the -8 of the grain cancel.
    const std::vector<std::uint8_t> column = ColumnTable(w, [w](int x) { return Scaled(119, w - x, w); });
    const GrainLanePlan plan(1);
    return ForEachRow(rows, state, [&](int r, std::uint8_t* row, std::uint32_t rowState) {
        WriteGrainRun(row, w, column.data(), Byte(Scaled(119, r, h)), GrainWrite::Set, plan, rowState);
    });
}

// Kind 6's level for s = cx + cy, the sum of a column's and a row's curve:
// ((s * 120) / 128 + 128) limited to 8-247 so that the grain never wraps
// past 0 or 255.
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

std::uint32_t FillDiagonal(const Rows& rows, std::uint32_t state) {
    const int w = rows.width;
    const int h = rows.height;
    // Per column its curve; per row the levels of that row's curve, which
    // only changes every few rows, so the row of levels is kept until it does.
    std::vector<int> column(static_cast<std::size_t>(std::max(w, 0)));
    for (int x = 0; x < w; ++x) column[std::size_t(x)] = Curve(Scaled(255, w - x, w) - 127) - kCurveMin;
    std::vector<std::uint8_t> base(column.size());
    int baseCurve = kCurveMin - 1;  // none yet

    const GrainLanePlan plan(1);
    return ForEachRow(rows, state, [&](int r, std::uint8_t* row, std::uint32_t rowState) {
        const int cy = Curve(Scaled(255, r, h) - 127);
        if (cy != baseCurve) {
            const std::uint8_t* levels = kDiagonalLevels.level + (cy - kCurveMin);
            for (std::size_t x = 0; x < base.size(); ++x) base[x] = Byte(levels[column[x]] - kGrainCentre);
            baseCurve = cy;
        }
        WriteGrainRun(row, w, base.data(), 0, GrainWrite::Set, plan, rowState);
    });
}

// A flatter vertical ramp, then a second pass adding a lit strip along the
// left edge and a shaded strip along the right edge, m pixels wide at
// mid-height and narrowing parabolically toward the top and bottom.
//
// Both passes are written in one: pixel (x, r) of the first pass takes draw
// r * w + x, of the second w * h + r * w + x. Outside the strips a pixel is
// the ramp plus both grains; inside, the strip value plus the second grain
// (the first pass's value is overwritten, its draw still counted).
std::uint32_t FillBevel(const Rows& rows, std::uint32_t state) {
    const int w = rows.width;
    const int h = rows.height;
    auto ramp = [h](int r) { return CubicRamp(Scaled(255, r, h) - 127, 112); };
    // The strip pass divides by (h * h) / 4, which is 0 below a height of 2.
    if (h < 2) return FillRowsFlat(rows, state, ramp);

    const int m = std::min(w / 6, 16);
    const std::int64_t q = (std::int64_t{h} * h) / 4;
    const int halfWidth = w / 2;
    // The strips are at most m wide, so only the m columns at each edge need
    // their strip values.
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(w));
    if (m > 0) {
        for (int x = 0; x < std::min(m + 1, w); ++x) strip[std::size_t(x)] = Byte(247 - Scaled(128, x, m) - kGrainCentre);
        for (int x = std::max(w - m - 1, 0); x < w; ++x) {
            strip[std::size_t(x)] = Byte(Scaled(128, w - x, m) + 8 - kGrainCentre);
        }
    }

    const GrainLanePlan plan(1);
    const GrainJump secondPass = GrainJump::Ahead(rows.Pixels());
    ForEachRow(rows, state, [&](int r, std::uint8_t* row, std::uint32_t first) {
        const std::uint32_t second = secondPass.Apply(first);
        const std::int64_t a = r - h / 2;
        const std::int64_t inner = (a * m * a) / q + halfWidth - m;
        // The lit strip is x < w/2 - inner, the shaded one x > w/2 + inner;
        // no column is ever in both, and with m = 0 neither has any.
        const int litEnd = m == 0 ? 0 : static_cast<int>(std::clamp<std::int64_t>(halfWidth - inner, 0, w));
        const int shadedBegin =
            m == 0 ? w : static_cast<int>(std::clamp<std::int64_t>(halfWidth + inner + 1, litEnd, w));

        WriteGrainRun(row, litEnd, strip.data(), 0, GrainWrite::Set, plan, second);
        const GrainJump toMiddle = GrainJump::Ahead(std::uint64_t(litEnd));
        WriteTwoGrainRun(row + litEnd, shadedBegin - litEnd, Byte(ramp(r) - 2 * kGrainCentre), plan,
                         toMiddle.Apply(first), toMiddle.Apply(second));
        WriteGrainRun(row + shadedBegin, w - shadedBegin, strip.data() + shadedBegin, 0, GrainWrite::Set, plan,
                      GrainJump::Ahead(std::uint64_t(shadedBegin)).Apply(second));
    });
    return GrainJump::Ahead(2 * rows.Pixels()).Apply(state);
}

// Short random diagonal strokes over a straight diagonal ramp, with a grain
// that is not centred.
std::uint32_t FillHairlines(const Rows& rows, std::uint32_t state) {
    const int w = rows.width;
    const int h = rows.height;
    for (int r = 0; r < h; ++r) std::memset(rows.Row(r), 0, rows.rowBytes);
    // y counts from the top; points outside are dropped.
    auto setPixel = [&rows](int x, int y, std::uint8_t index) {
        if (x < 0 || y < 0 || x >= rows.width || y >= rows.height) return;
        rows.Row(rows.height - 1 - y)[x] = index;
    };

    // The stroke coordinates divide by 32767 / size; outside 1-32767 that is
    // a division by zero, so such sizes get no strokes and take none of
    // their draws.
    constexpr int kMaxDraw = 32767;
    if (w >= 1 && w <= kMaxDraw && h >= 1 && h <= kMaxDraw) {
        GrainGenerator grain(state);
        const int dx = kMaxDraw / w;
        const int dy = kMaxDraw / h;
        const int dm = kMaxDraw / std::min(w, h);
        for (int stroke = 0; stroke < 200; ++stroke) {
            const int x0 = grain.Draw() / dx;
            const int y0 = grain.Draw() / dy;
            const int length = (grain.Draw() / dm) / 2;
            const auto index = static_cast<std::uint8_t>(grain.Draw() / 819);
            for (int i = 0; i < length; ++i) {
                if (x0 - i > 0 && y0 + i < h) setPixel(x0 - i, y0 + i, index);
                if (x0 + i < w && y0 - i > 0) setPixel(w - x0 + i, y0 - i, index);
            }
        }
        state = grain.State();
    }

    const std::vector<std::uint8_t> column = ColumnTable(w, [w](int x) { return Scaled(99, w - x, w); });
    const GrainLanePlan plan(1);
    return ForEachRow(rows, state, [&](int r, std::uint8_t* row, std::uint32_t rowState) {
        WriteGrainRun(row, w, column.data(), Byte(Scaled(99, r, h)), GrainWrite::Add, plan, rowState);
    });
}

std::uint32_t FillKind(const Rows& rows, int kind, std::uint32_t state) {
    const int w = rows.width;
    const int h = rows.height;
    switch (kind) {
        case SHADE_DIAGONAL_LINEAR:
            return FillDiagonalLinear(rows, state);
        case SHADE_VERTICAL_LINEAR:
            return FillRowsFlat(rows, state, [h](int r) { return Scaled(239, r, h) + 8; });
        case SHADE_HORIZONTAL_LINEAR:
            return FillColumnsFlat(rows, state, [w](int x) { return Scaled(239, w - x, w) + 8; });
        case SHADE_VERTICAL:
            return FillRowsFlat(rows, state, [h](int r) { return CubicRamp(Scaled(255, r, h) - 127, 120); });
        case SHADE_HORIZONTAL:
            return FillColumnsFlat(rows, state, [w](int x) { return CubicRamp(Scaled(255, w - x, w) - 127, 120); });
        case SHADE_DIAGONAL:
            return FillDiagonal(rows, state);
        case SHADE_BEVEL:
            return FillBevel(rows, state);
        case SHADE_HAIRLINES:
            return FillHairlines(rows, state);
        default:
            // draw / 2047 + 120: the uncentred grain on 120.
            return FillRowsFlat(rows, state, [](int) { return 120 + kGrainCentre; });
    }
}

}  // namespace

void FillShadeRows(const ShadeRows& rows, int kind) {
    if (rows.bits == nullptr) return;
    GrainGenerator& grain = ThreadGrainGenerator();
    grain = GrainGenerator(FillKind(rows, kind, grain.State()));
}

void FillShadePixels(CPaletteBitmap& bitmap, int kind) {
    // The formulas address one byte per pixel.
    if (!bitmap.IsValid() || bitmap.GetHeader().biBitCount != 8) return;
    FillShadeRows(ShadeRows{bitmap.GetBits(), static_cast<std::size_t>(bitmap.GetRowBytes()), bitmap.GetWidth(),
                            bitmap.GetHeight()},
                  kind);
}
