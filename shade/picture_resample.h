// Resizing a picture by area: each new pixel is the mean of the part of the
// old picture it covers, weighted by how much of each old pixel it covers.
// Made smaller, fine lines and letters stay smooth instead of losing whole
// rows and columns as a nearest-pixel stretch does.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrava {

// pixels: width x height, top row first, four 8-bit channels per pixel,
// each resampled on its own. An empty result for an empty or mismatched
// picture or a new size below one pixel.
std::vector<std::uint32_t> ResampleByArea(const std::vector<std::uint32_t>& pixels, int width, int height,
                                          int newWidth, int newHeight);

}  // namespace kestrava
