#include "shade/shade_patterns.h"

namespace {

constexpr COLORREF kBackgroundTint = kestrava::MakeRgb(240, 240, 240);
constexpr std::int32_t kBackgroundTintPercent = 5;

}  // namespace

ShadePalette MakeBackgroundPalette(const ShadeColors& colors) {
    ShadePalette palette = MakeShadePalette(colors);
    BlendPaletteEntries(palette.entries, ShadePalette::kEntries, kBackgroundTint, kBackgroundTintPercent);
    return palette;
}

void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height, const ShadeColors& colors) {
    if (!bitmap.Create(width, height, 8)) return;
    WriteShadePalette(bitmap, colors);
    bitmap.BlendPalette(kBackgroundTint, kBackgroundTintPercent);
    FillShadePixels(bitmap, kind);
}

void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height) {
    FillShadeBackground(bitmap, kind, width, height, SystemShadeColors());
}
