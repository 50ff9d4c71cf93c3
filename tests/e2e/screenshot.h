// Pictures of the screen (or of an icon drawn off screen) as plain pixels,
// with the few measures the tests use to tell a drawn window from a blank or
// missing one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrava::e2e {

class PixelImage {
public:
    // `origin` is the screen position of the top-left pixel, so that areas
    // can be given in screen coordinates (as GetWindowRect gives them).
    PixelImage(POINT origin, int width, int height, std::vector<std::uint32_t> pixels);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0x00RRGGBB.
    std::uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    // Measures over an area in screen coordinates, clipped to the image.
    std::size_t DistinctColours(const RECT& screenArea) const;
    // Share (0..1) of the area's pixels whose brightness (0..255) is at
    // least `minDifference` away from the area's median brightness: text
    // and lines stand out, a plain or finely grained background does not.
    double ShareOfContrastingPixels(const RECT& screenArea, int minDifference) const;
    // Sum of the channel differences against an image of the same size.
    std::uint64_t DistanceTo(const PixelImage& other) const;

    RECT ScreenArea() const;

    // Writes a 32-bit top-down .bmp file that any picture viewer opens.
    bool SaveBmp(const std::wstring& path) const;

private:
    template <typename Visit>
    void ForEachPixelIn(const RECT& screenArea, Visit&& visit) const;

    POINT m_origin;
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

// Copies an area of the screen (GetDC(NULL) + BitBlt into a DIB section).
std::optional<PixelImage> CaptureScreen(const RECT& screenArea);

// Draws an icon at the given size over a plain background, off screen.
std::optional<PixelImage> RenderIcon(HICON icon, int width, int height, std::uint32_t background);

}  // namespace kestrava::e2e
