/*
 * Keeps one memory context and its bitmap, and hands the same pair back while the kind, width and
 * height asked for stay the same. On a mismatch the Fit methods call Reset first, then create new
 * objects and pass them to Adopt, which stores them or frees them. A failed or empty request
 * therefore leaves the canvas empty, with the old context already gone.
 */
#include "framework/offscreen_canvas.h"

namespace kestrava {

// Selects the original bitmap back first, because GDI does not delete a bitmap that is still
// selected into a context. Clearing the fields makes a second call harmless.
void OffscreenCanvas::Reset() {
    if (m_dc != nullptr) {
        if (m_previous != nullptr) {
            ::SelectObject(m_dc, m_previous);
        }
        ::DeleteDC(m_dc);
    }
    if (m_bitmap != nullptr) {
        ::DeleteObject(m_bitmap);
    }
    m_kind = Kind::None;
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_width = 0;
    m_height = 0;
    m_pixels = nullptr;
}

// Takes ownership of both handles, either of which may be null: on failure it deletes whichever
// exists. It overwrites the fields without freeing them, so Reset must have run before.
HDC OffscreenCanvas::Adopt(HDC dc, HBITMAP bitmap, Kind kind, int width, int height) {
    const HGDIOBJ previous = (dc != nullptr && bitmap != nullptr) ? ::SelectObject(dc, bitmap) : nullptr;
    if (previous == nullptr) {
        if (dc != nullptr) ::DeleteDC(dc);
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        return nullptr;
    }
    m_kind = kind;
    m_dc = dc;
    m_bitmap = bitmap;
    m_previous = previous;
    m_width = width;
    m_height = height;
    return m_dc;
}

HDC OffscreenCanvas::FitCompatible(HDC target, int width, int height) {
    if (Holds(Kind::Compatible, width, height)) {
        return m_dc;
    }
    Reset();
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return Adopt(::CreateCompatibleDC(target), ::CreateCompatibleBitmap(target, width, height), Kind::Compatible,
                 width, height);
}

HDC OffscreenCanvas::FitColourSection(int width, int height) {
    if (Holds(Kind::ColourSection, width, height)) {
        return m_dc;
    }
    Reset();
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        if (section != nullptr) ::DeleteObject(section);
        return nullptr;
    }
    if (Adopt(::CreateCompatibleDC(nullptr), section, Kind::ColourSection, width, height) == nullptr) {
        return nullptr;
    }
    // Set only once Adopt has succeeded. The section owns this memory, so the pointer dies with
    // the bitmap at the next Reset.
    m_pixels = static_cast<std::uint32_t*>(bits);
    return m_dc;
}

}  // namespace kestrava
