// Owners for the few GDI objects the driver makes; each released exactly once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace kestrava::e2e {

// The screen's device context (GetDC(NULL)), released with ReleaseDC.
class ScreenDc {
public:
    ScreenDc() : m_dc(::GetDC(nullptr)) {}
    ~ScreenDc() {
        if (m_dc != nullptr) {
            ::ReleaseDC(nullptr, m_dc);
        }
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;

    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// A memory device context, deleted with DeleteDC.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith) : m_dc(::CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc() {
        if (m_dc != nullptr) {
            ::DeleteDC(m_dc);
        }
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// A top-down 32-bit DIB section with direct access to its pixels
// (0x00RRGGBB per pixel, rows from the top).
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
        m_bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<std::uint32_t*>(bits);
    }
    ~DibSection() {
        if (m_bitmap != nullptr) {
            ::DeleteObject(m_bitmap);
        }
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    HBITMAP get() const { return m_bitmap; }
    const std::uint32_t* bits() const { return m_bits; }
    std::uint32_t* bits() { return m_bits; }

private:
    HBITMAP m_bitmap = nullptr;
    std::uint32_t* m_bits = nullptr;
};

// Selects an object into a context for the guard's lifetime.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    ~Selection() {
        if (m_previous != nullptr && m_previous != HGDI_ERROR) {
            ::SelectObject(m_dc, m_previous);
        }
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace kestrava::e2e
