// Owners for GDI objects, and guards for device contexts and selections:
// each releases exactly once.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

// An owned GDI object (font, bitmap, brush, pen), deleted with DeleteObject.
template <typename ObjectHandle>
using GdiObject = UniqueHandle<NullHandleTraits<ObjectHandle, &::DeleteObject>>;

using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;

// A font the dialogs draw their own texts in: a face, a cell height in
// pixels at 96 DPI and a weight; upright, not underlined or struck out, ANSI
// characters, antialiased, default precisions, pitch and family.
struct DialogFontSpec {
    const char* face;
    int height;
    int weight;
};

// Makes the font at the screen's DPI (the height scaled as every other
// length the program draws itself). Null when no font could be made.
HFONT CreateDialogFont(const DialogFontSpec& spec);

// Selects an object into a context and selects the previous one back.
class SelectObjectGuard {
public:
    SelectObjectGuard(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? ::SelectObject(dc, object) : nullptr) {}
    ~SelectObjectGuard() {
        if (m_previous != nullptr) {
            ::SelectObject(m_dc, m_previous);
        }
    }
    SelectObjectGuard(const SelectObjectGuard&) = delete;
    SelectObjectGuard& operator=(const SelectObjectGuard&) = delete;

    // True when the object was selected (and will be selected out again).
    explicit operator bool() const { return m_previous != nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// BeginPaint ... EndPaint.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : m_hwnd(hwnd), m_dc(::BeginPaint(hwnd, &m_paint)) {}
    ~PaintDC() { ::EndPaint(m_hwnd, &m_paint); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    HDC Get() const { return m_dc; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// A memory context compatible with another, deleted with DeleteDC.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith) : m_dc(::CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() {
        if (m_dc != nullptr) {
            ::DeleteDC(m_dc);
        }
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HDC m_dc;
};

// GetDC ... ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    ~WindowDC() {
        if (m_dc != nullptr) {
            ::ReleaseDC(m_hwnd, m_dc);
        }
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
};

}  // namespace kestrava
