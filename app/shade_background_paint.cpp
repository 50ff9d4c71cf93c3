#include "app/shade_background_paint.h"

#include <cstring>

namespace kestrava {

void ShadeBackgroundPaint::Paint(HDC dc, int kind, int width, int height) {
    // The colours are read on every paint, as the pattern is made on every
    // paint: a changed colour scheme shows at the next one.
    const ShadePalette palette = MakeBackgroundPalette(SystemShadeColors());
    const bool remade = m_Buffer.Width() != width || m_Buffer.Height() != height || !m_Buffer.Context();
    const HDC buffer = m_Buffer.FitPaletteSection(width, height, palette.entries);
    if (buffer == nullptr) {
        return;
    }
    if (remade) {
        m_Palette = palette;
    } else if (std::memcmp(m_Palette.entries, palette.entries, sizeof palette.entries) != 0) {
        ::SetDIBColorTable(buffer, 0, ShadePalette::kEntries, reinterpret_cast<const RGBQUAD*>(palette.entries));
        m_Palette = palette;
    }
    // GDI may still be drawing from the section; the rows are written next.
    ::GdiFlush();
    FillShadeRows(ShadeRows{m_Buffer.Bits(), m_Buffer.RowBytes(), width, height}, kind);
    ::BitBlt(dc, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
}

}  // namespace kestrava
