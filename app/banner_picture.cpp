/*
 * Copies a DIB section's pixels into a top-down vector, has ResampleByArea scale them, and writes
 * the result into a new DIB section. The source is only read; the returned bitmap belongs to the
 * caller, who must delete it.
 */
#include "app/banner_picture.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "shade/picture_resample.h"

namespace kestrava {

namespace {

// The pixels of a 32-bit DIB section, top row first.
std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap, int& width, int& height) {
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a DIB section; a device-dependent bitmap yields
    // just the smaller BITMAP. On this exit width and height keep the caller's values, here 0.
    if (::GetObjectA(bitmap, sizeof section, &section) != sizeof section || section.dsBm.bmBitsPixel != 32 ||
        section.dsBm.bmBits == nullptr) {
        return {};
    }
    width = section.dsBm.bmWidth;
    height = section.dsBm.bmHeight;
    const bool bottomUp = section.dsBmih.biHeight > 0;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
    for (int y = 0; y < height; ++y) {
        // Bottom-up rows are flipped: with height 3, output row 0 comes from stored row 2.
        const int row = bottomUp ? height - 1 - y : y;
        std::memcpy(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                    bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(section.dsBm.bmWidthBytes),
                    static_cast<std::size_t>(width) * 4);
    }
    return pixels;
}

// A top-down 32-bit DIB section holding the pixels.
HBITMAP BitmapOf(const std::vector<std::uint32_t>& pixels, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Negative height makes row 0 the top one, matching the vector, so one memcpy suffices; 32-bit
    // rows need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        // Relies on pixels holding exactly width * height entries.
        std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
    }
    return bitmap;
}

}  // namespace

HBITMAP ResizedBannerPicture(HBITMAP source, int width, int height) {
    int sourceWidth = 0;
    int sourceHeight = 0;
    const std::vector<std::uint32_t> pixels = PixelsOf(source, sourceWidth, sourceHeight);
    const std::vector<std::uint32_t> resized = ResampleByArea(pixels, sourceWidth, sourceHeight, width, height);
    if (resized.empty()) {
        return nullptr;
    }
    return BitmapOf(resized, width, height);
}

}  // namespace kestrava
