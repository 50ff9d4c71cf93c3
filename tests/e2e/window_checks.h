// What a person checks at a glance on a window of the program: that it is
// drawn at all, that its background is the generated shade (not blank, black
// or in the wrong colours), that texts are there; and the areas to look at.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/screenshot.h"

namespace kestrava::e2e {

RECT ClientAreaOnScreen(HWND hwnd);
// A rectangle in a window's client coordinates, on the screen.
RECT ClientRectOnScreen(HWND hwnd, RECT clientRect);

// Text stands out from its background in some pixels, but far from all;
// a blank or solid area has none or all.
::testing::AssertionResult HasText(const PixelImage& picture, HWND control);

// An area of bare background: light (not black), grained (many close
// shades), and within the shade ramp of the system's button colours
// (shadow to highlight, each channel), which an untinted or wrongly
// coloured palette leaves.
::testing::AssertionResult LooksShaded(const PixelImage& picture, const RECT& screenArea);

// Mean brightness of each cell of a grid laid over the area: the pattern
// without its grain.
std::vector<double> CellBrightness(const PixelImage& picture, const RECT& screenArea, int cellSize);

// Repaints a window of another process at once: its whole client area is
// invalidated and WM_PAINT handled before this returns.
bool PaintNow(HWND hwnd);

}  // namespace kestrava::e2e
