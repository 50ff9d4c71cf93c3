// The generated background of the program's dialogs. Each dialog owns one:
// an 8-bit DIB section of the client size, kept from paint to paint and made
// again only when the size changes. Every paint generates a new pattern into
// it in place (palette indices; the section's colour table is the shade
// palette) and puts it on the screen with one BitBlt, so the window never
// shows a half-drawn or erased state and a paint makes no GDI object.
#pragma once

#include <windows.h>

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

    // The buffer, for the tests: its context, size and rows.
    const OffscreenCanvas& Buffer() const { return m_Buffer; }

private:
    OffscreenCanvas m_Buffer;
    // The colour table the section holds; set again when the system colours
    // change.
    ShadePalette m_Palette{};
};

}  // namespace kestrava
