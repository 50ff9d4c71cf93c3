// OffscreenCanvas: a memory context with one bitmap selected into it, kept
// from paint to paint and made again only when the size asked for changes,
// so that a paint composes off screen without making or freeing a GDI
// object. Everything is released with the object.
#pragma once

#include <windows.h>

#include <cstddef>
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

    // A context holding an 8-bit DIB section of width x height, rows bottom
    // up, whose colour table starts as colours (256 entries of blue, green,
    // red, reserved); null when it cannot be had or the size is empty.
    HDC FitPaletteSection(int width, int height, const std::uint8_t* colours);

    HDC Context() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixel rows of a DIB section (bottom row first), else null.
    std::uint8_t* Bits() const { return m_bits; }
    std::size_t RowBytes() const { return m_rowBytes; }

    // Releases the context and the bitmap.
    void Reset();

private:
    enum class Kind { None, Compatible, PaletteSection };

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
    std::uint8_t* m_bits = nullptr;
    std::size_t m_rowBytes = 0;
};

}  // namespace kestrava
