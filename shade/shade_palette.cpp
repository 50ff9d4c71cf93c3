#include "shade/shade_patterns.h"

namespace {

// One channel, step 0-128 of the way from one colour to another.
std::uint8_t Ramp(unsigned from, unsigned to, unsigned step) {
    return static_cast<std::uint8_t>((from * (128u - step) + to * step) / 128u);
}

void SetEntry(ShadePalette& palette, unsigned index, COLORREF from, COLORREF to, unsigned step) {
    std::uint8_t* entry = palette.entries + 4 * index;
    entry[0] = Ramp(kestrava::BlueOf(from), kestrava::BlueOf(to), step);
    entry[1] = Ramp(kestrava::GreenOf(from), kestrava::GreenOf(to), step);
    entry[2] = Ramp(kestrava::RedOf(from), kestrava::RedOf(to), step);
    entry[3] = 0;
}

}  // namespace

ShadePalette MakeShadePalette(const ShadeColors& colors) {
    ShadePalette palette{};
    for (unsigned i = 0; i <= 128; ++i) SetEntry(palette, i, colors.shadow, colors.face, i);
    // Entry 128 is written again here and ends a hair above the face colour.
    for (unsigned k = 1; k <= 128; ++k) SetEntry(palette, 127 + k, colors.face, colors.highlight, k);
    return palette;
}

void CopyShadePalette(CPaletteBitmap& bitmap, const ShadePalette& palette) {
    bitmap.SetPalette(palette.entries, ShadePalette::kEntries);
}

void WriteShadePalette(CPaletteBitmap& bitmap, const ShadeColors& colors) {
    CopyShadePalette(bitmap, MakeShadePalette(colors));
}
