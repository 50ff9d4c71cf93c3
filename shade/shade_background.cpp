#include "shade/shade_patterns.h"

void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height, const ShadeColors& colors) {
    if (!bitmap.Create(width, height, 8)) return;
    WriteShadePalette(bitmap, colors);
    bitmap.BlendPalette(kestrava::MakeRgb(240, 240, 240), 5);
    FillShadePixels(bitmap, kind);
}

void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height) {
    FillShadeBackground(bitmap, kind, width, height, SystemShadeColors());
}
