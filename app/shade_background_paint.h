// The generated background of the program's dialogs: regenerated at the
// client size on every paint, composed off screen and put on the screen with
// one BitBlt, so the window never shows a half-drawn or erased state.
#pragma once

#include <windows.h>

#include "shade/palette_bitmap.h"

namespace kestrava {

// Fills `background` with pattern `kind` at width x height and copies it to
// `dc` at (0, 0). A memory context or bitmap that cannot be had leaves the
// window unpainted for this paint; everything made here is released here.
void PaintShadeBackground(HDC dc, CPaletteBitmap& background, int kind, int width, int height);

}  // namespace kestrava
