// The banner drawn at twice the size, brought to the size its control is
// fitted to on a screen of high DPI: resampled by area, so that its letters
// stay smooth where a stretch by whole pixels would drop rows and columns.
#pragma once

#include <windows.h>

namespace kestrava {

// A new 32-bit DIB section of width x height holding the 32-bit DIB section
// `source` resized; null when `source` is no such bitmap or the new one
// cannot be made.
HBITMAP ResizedBannerPicture(HBITMAP source, int width, int height);

}  // namespace kestrava
