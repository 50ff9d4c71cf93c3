#include <algorithm>
#include <cstdint>
#include <limits>

#include "shade/shade_patterns.h"

namespace {

// Length of a focus line: the larger of span - 2 * margin - inset and 1.
std::int32_t FocusLineLength(int span, int margin, int inset) {
    const std::int64_t length = std::int64_t{span} - 2 * std::int64_t{margin} - inset;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 1, std::numeric_limits<std::int32_t>::max()));
}

// Index 0 (shadow) on even positions, 255 (highlight) on odd ones.
std::uint8_t Dot(std::int32_t position) { return (position % 2 == 0) ? 0 : 255; }

}  // namespace

void BuildShadeLooks(ShadeLooks& looks, int width, int height, int margin, const ShadeColors& colors) {
    if (!looks.focusLineH.Create(FocusLineLength(width, margin, 1), 1, 8)) return;
    if (!looks.focusLineV.Create(1, FocusLineLength(height, margin, 0), 8)) return;
    if (!looks.normal.Create(width, height, 8)) return;

    const ShadePalette palette = MakeShadePalette(colors);
    CopyShadePalette(looks.focusLineH, palette);
    CopyShadePalette(looks.focusLineV, palette);
    CopyShadePalette(looks.normal, palette);
    // A faint green tint on the looks; the focus lines keep the plain palette.
    looks.normal.BlendPalette(kestrava::MakeRgb(0, 102, 0), 5);

    std::uint8_t* dotsH = looks.focusLineH.GetBits();
    for (std::int32_t x = 0; x < looks.focusLineH.GetWidth(); ++x) dotsH[x] = Dot(x);
    std::uint8_t* dotsV = looks.focusLineV.GetBits();
    const std::int32_t rowBytes = looks.focusLineV.GetRowBytes();
    for (std::int32_t r = 0; r < looks.focusLineV.GetHeight(); ++r) {
        dotsV[std::size_t(r) * std::size_t(rowBytes)] = Dot(r);
    }

    // One relief for all four looks: they differ in their palettes only.
    FillShadePixels(looks.normal, SHADE_DIAGONAL);
    looks.disabled.CopyFrom(looks.normal);
    looks.hover.CopyFrom(looks.normal);
    looks.hover.BlendPalette(colors.highlight, 20);
    looks.pressed.CopyFrom(looks.hover);
}
