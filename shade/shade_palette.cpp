#include "shade/shade_patterns.h"

namespace {

// One channel, step 0-128 of the way from one colour to another.
std::uint8_t Ramp(unsigned from, unsigned to, unsigned step) {
    return static_cast<std::uint8_t>((from * (128u - step) + to * step) / 128u);
}

}  // namespace

void WriteShadePalette(CPaletteBitmap& bitmap, const ShadeColors& colors) {
    using kestrava::BlueOf;
    using kestrava::GreenOf;
    using kestrava::RedOf;
    const COLORREF s = colors.shadow;
    const COLORREF f = colors.face;
    const COLORREF h = colors.highlight;
    for (unsigned i = 0; i <= 128; ++i) {
        bitmap.SetPaletteEntry(static_cast<std::uint8_t>(i), Ramp(RedOf(s), RedOf(f), i),
                               Ramp(GreenOf(s), GreenOf(f), i), Ramp(BlueOf(s), BlueOf(f), i));
    }
    // Entry 128 is written again here and ends a hair above the face colour.
    for (unsigned k = 1; k <= 128; ++k) {
        bitmap.SetPaletteEntry(static_cast<std::uint8_t>(127 + k), Ramp(RedOf(f), RedOf(h), k),
                               Ramp(GreenOf(f), GreenOf(h), k), Ramp(BlueOf(f), BlueOf(h), k));
    }
}
