#include "framework/offscreen_canvas.h"

#include <cstring>

namespace kestrava {

namespace {

constexpr int kPaletteEntries = 256;

// BITMAPINFO with room for a full 8-bit colour table.
struct PaletteBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[kPaletteEntries];
};

}  // namespace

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
    m_bits = nullptr;
    m_rowBytes = 0;
}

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

HDC OffscreenCanvas::FitPaletteSection(int width, int height, const std::uint8_t* colours) {
    if (Holds(Kind::PaletteSection, width, height)) {
        return m_dc;
    }
    Reset();
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    PaletteBitmapInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = height;  // bottom up, as the shade rows are laid out
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    std::memcpy(info.colours, colours, sizeof info.colours);
    void* bits = nullptr;
    const HBITMAP section = ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                               &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        if (section != nullptr) ::DeleteObject(section);
        return nullptr;
    }
    if (Adopt(::CreateCompatibleDC(nullptr), section, Kind::PaletteSection, width, height) == nullptr) {
        return nullptr;
    }
    m_bits = static_cast<std::uint8_t*>(bits);
    m_rowBytes = ((static_cast<std::size_t>(width) * 8 + 31) / 32) * 4;
    return m_dc;
}

}  // namespace kestrava
