#include "app/shade_background_paint.h"

#include "framework/gdi.h"
#include "shade/shade_patterns.h"

namespace kestrava {

void PaintShadeBackground(HDC dc, CPaletteBitmap& background, int kind, int width, int height) {
    // New grain on every paint, also when the size did not change.
    FillShadeBackground(background, kind, width, height);

    const MemoryDC memory(dc);
    if (!memory) {
        return;
    }
    const Bitmap canvas(::CreateCompatibleBitmap(dc, width, height));
    if (!canvas) {
        return;
    }
    const SelectObjectGuard selected(memory.Get(), canvas.Get());
    if (!selected) {
        return;
    }
    background.Draw(memory.Get(), 0, 0);
    ::BitBlt(dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

}  // namespace kestrava
