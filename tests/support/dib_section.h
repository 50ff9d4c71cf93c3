// A top-down 32-bit DIB section with direct access to its pixels
// (0x00RRGGBB per pixel, rows from the top), for tests that draw through GDI
// and read the result back.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/gdi.h"

namespace kestrava::test {

class DibSection {
public:
    DibSection(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<std::uint32_t*>(bits);
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    HBITMAP Get() const { return m_bitmap.Get(); }
    const std::uint32_t* Bits() const { return m_bits; }
    std::uint32_t* Bits() { return m_bits; }

private:
    Bitmap m_bitmap;
    std::uint32_t* m_bits = nullptr;
};

}  // namespace kestrava::test
