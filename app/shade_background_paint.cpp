#include "app/shade_background_paint.h"


namespace kestrava {

void ShadeBackgroundPaint::Paint(HDC dc, int kind, int width, int height) {
    const HDC buffer = m_Buffer.FitColourSection(width, height);
    if (buffer == nullptr) {
        return;
    }
    m_Indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // GDI may still be reading the section; its pixels are written next.
    ::GdiFlush();
    // The colours are read on every paint, as the pattern is made on every
    // paint: a changed colour scheme shows at the next one.
    const ShadeColors colors = SystemShadeColors();
    if (!m_HasColourTable || colors.shadow != m_Colors.shadow || colors.face != m_Colors.face ||
        colors.highlight != m_Colors.highlight) {
        m_ColourTable = MakeShadeColourTable(MakeBackgroundPalette(colors));
        m_Colors = colors;
        m_HasColourTable = true;
    }
    FillShadeColours(m_Buffer.Pixels(), m_Indices.data(), width, height, kind, m_ColourTable);
    ::BitBlt(dc, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
}

}  // namespace kestrava
