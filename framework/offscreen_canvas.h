// OffscreenCanvas: a memory context with one bitmap selected into it, kept
// from paint to paint and made again only when the size asked for changes,
// so that a paint composes off screen without making or freeing a GDI
// object. Everything is released with the object.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kestrava {

class OffscreenCanvas {
public:
    OffscreenCanvas() = default;
    ~OffscreenCanvas() { Reset(); }
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // A context holding a bitmap of width x height compatible with target
    // (as the target was when the bitmap was made); null when it cannot be
    // had or the size is empty.
    HDC FitCompatible(HDC target, int width, int height);

    // A context holding a 32-bit DIB section of width x height (blue,
    // green, red, unused per pixel; rows bottom up); null when it cannot be
    // had or the size is empty.
    HDC FitColourSection(int width, int height);

    HDC Context() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixels of a DIB section (bottom row first, rows packed), else null.
    std::uint32_t* Pixels() const { return m_pixels; }

    // Releases the context and the bitmap.
    void Reset();

private:
    enum class Kind { None, Compatible, ColourSection };

    bool Holds(Kind kind, int width, int height) const {
        return m_dc != nullptr && m_kind == kind && m_width == width && m_height == height;
    }
    HDC Adopt(HDC dc, HBITMAP bitmap, Kind kind, int width, int height);

    Kind m_kind = Kind::None;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t* m_pixels = nullptr;
};

}  // namespace kestrava
