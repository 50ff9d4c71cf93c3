/*
 * Produces a tinted shade pattern in two forms. The bitmap route creates an 8-bit bitmap, gives it
 * the tinted palette and fills in indices; the colour route turns a palette into a table once,
 * then looks up every generated index in it. Both take their grain from the calling thread's
 * sequence, so each fill moves it on.
 */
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
    // Create comes first because the palette and pixels go into the new bitmap; 8 bits are
    // required, as FillShadePixels leaves other depths alone.
    if (!bitmap.Create(width, height, 8)) return;
    WriteShadePalette(bitmap, colors);
    bitmap.BlendPalette(kBackgroundTint, kBackgroundTintPercent);
    FillShadePixels(bitmap, kind);
}

void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height) {
    FillShadeBackground(bitmap, kind, width, height, SystemShadeColors());
}

ShadeColourTable MakeShadeColourTable(const ShadePalette& palette) {
    ShadeColourTable table{};
    for (std::uint32_t i = 0; i < ShadePalette::kEntries; ++i) {
        const std::uint8_t* entry = palette.entries + 4 * i;
        // Shifts fix the layout whatever the machine's byte order: entry bytes 1, 2, 3, 0 give
        // 0x00030201.
        table.pixels[i] = std::uint32_t{entry[0]} | std::uint32_t{entry[1]} << 8 | std::uint32_t{entry[2]} << 16 |
                          std::uint32_t{entry[3]} << 24;
    }
    return table;
}

void FillShadeColours(std::uint32_t* pixels, std::uint8_t* indices, int width, int height, int kind,
                      const ShadeColourTable& table) {
    // Returning before FillShadeRows keeps a rejected call from using up grain draws.
    if (pixels == nullptr || indices == nullptr || width <= 0 || height <= 0) return;
    FillShadeRows(ShadeRows{indices, static_cast<std::size_t>(width), width, height}, kind);
    const std::uint32_t* colours = table.pixels;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Eight lookups per step: independent loads the processor can overlap.
    std::size_t i = 0;
    // Written as i + 8 <= count because count - 8 would wrap for fewer than eight pixels. With 20
    // pixels this loop does 0-15 and the next one 16-19.
    for (; i + 8 <= count; i += 8) {
        const std::uint32_t c0 = colours[indices[i]], c1 = colours[indices[i + 1]];
        const std::uint32_t c2 = colours[indices[i + 2]], c3 = colours[indices[i + 3]];
        const std::uint32_t c4 = colours[indices[i + 4]], c5 = colours[indices[i + 5]];
        const std::uint32_t c6 = colours[indices[i + 6]], c7 = colours[indices[i + 7]];
        pixels[i] = c0;
        pixels[i + 1] = c1;
        pixels[i + 2] = c2;
        pixels[i + 3] = c3;
        pixels[i + 4] = c4;
        pixels[i + 5] = c5;
        pixels[i + 6] = c6;
        pixels[i + 7] = c7;
    }
    for (; i < count; ++i) pixels[i] = colours[indices[i]];
}
