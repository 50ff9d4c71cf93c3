// The serial reference of the shade patterns: every pixel's grain drawn one
// after another from the given generator, in the pixels' visiting order.
#pragma once

#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"

namespace shade_test {

// What FillShadePixels writes, drawing from grain instead of the thread's
// generator.
void SerialFillShadePixels(CPaletteBitmap& bitmap, int kind, GrainGenerator& grain);

// What FillShadeBackground makes, drawing from grain.
void SerialFillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height, const ShadeColors& colors,
                               GrainGenerator& grain);

}  // namespace shade_test
