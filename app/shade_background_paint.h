// The generated background of the program's dialogs. Each dialog owns one:
// a 32-bit DIB section of the client size, kept from paint to paint and made
// again only when the size changes. Every paint generates a new pattern and
// writes it through the shade palette into the section, then puts it on the
// screen with one BitBlt, so the window never shows a half-drawn or erased
// state and a paint makes no GDI object.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/offscreen_canvas.h"
#include "shade/shade_patterns.h"

namespace kestrava {

class ShadeBackgroundPaint {
public:
    // Fills the buffer with pattern `kind` at width x height (new grain on
    // every call, also when the size did not change) and copies it to `dc`
    // at (0, 0). A buffer that cannot be had leaves the window unpainted for
    // this paint.
    void Paint(HDC dc, int kind, int width, int height);

    // The buffer, for the tests and the benchmark.
    const OffscreenCanvas& Buffer() const { return m_Buffer; }

private:
    OffscreenCanvas m_Buffer;
    // The pattern's palette indices, before they become colours.
    std::vector<std::uint8_t> m_Indices;
    // The palette's colours for the system colours they were made from,
    // made again when those change.
    ShadeColors m_Colors{};
    ShadeColourTable m_ColourTable{};
    bool m_HasColourTable = false;
};

}  // namespace kestrava
