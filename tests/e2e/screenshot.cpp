/*
 * Takes pixels from the screen or from an icon drawn into memory and measures, compares or saves
 * them. CaptureScreen and RenderIcon both draw into a DIB section, copy its bits out with the top
 * byte cleared, and build a PixelImage from them. The area measures take screen coordinates and go
 * through ForEachPixelIn, which shifts them by the image's origin and clips them.
 */
#include "tests/e2e/screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "framework/gdi.h"
#include "common/win32_handles.h"
#include "tests/support/dib_section.h"

namespace kestrava::e2e {

PixelImage::PixelImage(POINT origin, int width, int height, std::vector<std::uint32_t> pixels)
    : m_origin(origin), m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

RECT PixelImage::ScreenArea() const {
    return RECT{m_origin.x, m_origin.y, m_origin.x + m_width, m_origin.y + m_height};
}

template <typename Visit>
void PixelImage::ForEachPixelIn(const RECT& screenArea, Visit&& visit) const {
    // With the origin at x 100 and a width of 200, an area from 90 to 150 becomes columns 0 to 49.
    // An area outside the image leaves left >= right or top >= bottom, so nothing is visited.
    const int left = std::max(0, static_cast<int>(screenArea.left - m_origin.x));
    const int top = std::max(0, static_cast<int>(screenArea.top - m_origin.y));
    const int right = std::min(m_width, static_cast<int>(screenArea.right - m_origin.x));
    const int bottom = std::min(m_height, static_cast<int>(screenArea.bottom - m_origin.y));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            visit(At(x, y));
        }
    }
}

std::size_t PixelImage::DistinctColours(const RECT& screenArea) const {
    std::unordered_set<std::uint32_t> colours;
    ForEachPixelIn(screenArea, [&](std::uint32_t pixel) { colours.insert(pixel); });
    return colours.size();
}

double PixelImage::ShareOfContrastingPixels(const RECT& screenArea, int minDifference) const {
    std::vector<int> brightness;
    ForEachPixelIn(screenArea, [&](std::uint32_t pixel) {
        const int red = static_cast<int>((pixel >> 16) & 0xFF);
        const int green = static_cast<int>((pixel >> 8) & 0xFF);
        const int blue = static_cast<int>(pixel & 0xFF);
        // The weights add up to 1000, so the result stays within 0..255: white gives 255, pure red
        // 76.
        brightness.push_back((red * 299 + green * 587 + blue * 114) / 1000);
    });
    // An area that misses the image has no median, and the division below would be by zero.
    if (brightness.empty()) {
        return 0.0;
    }
    std::vector<int> sorted = brightness;
    // Only the middle element has to be in its place, so a full sort is not needed. With 90 pixels
    // of brightness 240 and 10 of 0, the median is 240 and a minDifference of 60 gives 0.1.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    const auto contrasting = std::count_if(brightness.begin(), brightness.end(),
                                           [&](int value) { return std::abs(value - median) >= minDifference; });
    return static_cast<double>(contrasting) / static_cast<double>(brightness.size());
}

std::uint64_t PixelImage::DistanceTo(const PixelImage& other) const {
    if (other.m_width != m_width || other.m_height != m_height) {
        // Images of different sizes count as farthest apart, which also keeps the loop from
        // indexing past the other image's pixels.
        return UINT64_MAX;
    }
    std::uint64_t distance = 0;
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        // Shifts 0, 8 and 16 pick blue, green and red. 0x00102030 against 0x00122130 adds 0 + 1 +
        // 2 = 3.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = static_cast<int>((m_pixels[i] >> shift) & 0xFF);
            const int b = static_cast<int>((other.m_pixels[i] >> shift) & 0xFF);
            distance += static_cast<std::uint64_t>(std::abs(a - b));
        }
    }
    return distance;
}

bool PixelImage::SaveBmp(const std::wstring& path) const {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = m_width;
    // A negative height marks the rows as top-down, the order m_pixels holds them in. At 32 bits
    // per pixel each row is already a multiple of four bytes, so the pixels can be written in one
    // piece without padding.
    info.biHeight = -m_height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const auto pixelBytes = static_cast<DWORD>(m_pixels.size() * sizeof(std::uint32_t));
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + pixelBytes;

    const HANDLE created =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return false;
    }
    const KernelHandle file(created);
    DWORD written = 0;
    return ::WriteFile(file.Get(), &header, sizeof(header), &written, nullptr) &&
           ::WriteFile(file.Get(), &info, sizeof(info), &written, nullptr) &&
           ::WriteFile(file.Get(), m_pixels.data(), pixelBytes, &written, nullptr) && written == pixelBytes;
}

std::optional<PixelImage> CaptureScreen(const RECT& screenArea) {
    const int width = screenArea.right - screenArea.left;
    const int height = screenArea.bottom - screenArea.top;
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    WindowDC screen(nullptr);
    MemoryDC memory(screen.Get());
    test::DibSection dib(width, height);
    // Checked before any drawing, because the bits are read directly further down.
    if (screen.Get() == nullptr || memory.Get() == nullptr || dib.Get() == nullptr) {
        return std::nullopt;
    }
    {
        SelectObjectGuard selected(memory.Get(), dib.Get());
        if (!::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), screenArea.left, screenArea.top, SRCCOPY)) {
            return std::nullopt;
        }
    }
    ::GdiFlush();
    // GDI may batch drawing calls, so the flush has to come before this direct read of the
    // bitmap's memory.
    std::vector<std::uint32_t> pixels(dib.Bits(), dib.Bits() + static_cast<size_t>(width) * height);
    for (auto& pixel : pixels) {
        // The top byte is not part of the colour; left in, it could make equal colours count as
        // distinct.
        pixel &= 0x00FFFFFF;
    }
    // Keeping the area's corner as origin lets callers pass the same screen coordinates to the
    // measures.
    return PixelImage(POINT{screenArea.left, screenArea.top}, width, height, std::move(pixels));
}

std::optional<PixelImage> RenderIcon(HICON icon, int width, int height, std::uint32_t background) {
    WindowDC screen(nullptr);
    MemoryDC memory(screen.Get());
    test::DibSection dib(width, height);
    if (memory.Get() == nullptr || dib.Get() == nullptr) {
        return std::nullopt;
    }
    // The icon is blended over what is already there, so the background must be filled in first;
    // it shows through wherever the icon is transparent.
    std::fill(dib.Bits(), dib.Bits() + static_cast<size_t>(width) * height, background);
    {
        SelectObjectGuard selected(memory.Get(), dib.Get());
        if (!::DrawIconEx(memory.Get(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL)) {
            return std::nullopt;
        }
    }
    ::GdiFlush();
    std::vector<std::uint32_t> pixels(dib.Bits(), dib.Bits() + static_cast<size_t>(width) * height);
    for (auto& pixel : pixels) {
        pixel &= 0x00FFFFFF;
    }
    return PixelImage(POINT{0, 0}, width, height, std::move(pixels));
}

}  // namespace kestrava::e2e
