// Colour values as Windows lays them out: 0x00BBGGRR, red in the low byte.
// Portable: no Windows header. Where <windows.h> is also in scope the
// typedef names the very same type as the platform's COLORREF.
#pragma once

#include <cstdint>

#if defined(_WIN32)
typedef unsigned long COLORREF;  // identical to the Windows SDK's DWORD-based typedef
#else
typedef std::uint32_t COLORREF;
#endif

namespace kestrava {

constexpr COLORREF MakeRgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<COLORREF>((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16));
}
constexpr unsigned RedOf(COLORREF c) { return static_cast<unsigned>(c & 0xFFu); }
constexpr unsigned GreenOf(COLORREF c) { return static_cast<unsigned>((c >> 8) & 0xFFu); }
constexpr unsigned BlueOf(COLORREF c) { return static_cast<unsigned>((c >> 16) & 0xFFu); }

}  // namespace kestrava
