// Drawing goes through GDI: the packed block is a BITMAPINFO followed by the
// rows, which SetDIBitsToDevice takes without conversion.
#include <windows.h>

#include <cstddef>

#include "shade/palette_bitmap.h"

static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER), "header is GDI's header");
// The draw call casts the packed block to BITMAPINFO, so equal size is not enough: a field at
// another offset would make GDI read a wrong width, height or depth.
static_assert(offsetof(BitmapInfoHeader, biWidth) == offsetof(BITMAPINFOHEADER, biWidth) &&
                  offsetof(BitmapInfoHeader, biHeight) == offsetof(BITMAPINFOHEADER, biHeight) &&
                  offsetof(BitmapInfoHeader, biBitCount) == offsetof(BITMAPINFOHEADER, biBitCount) &&
                  offsetof(BitmapInfoHeader, biSizeImage) == offsetof(BITMAPINFOHEADER, biSizeImage) &&
                  offsetof(BitmapInfoHeader, biClrImportant) == offsetof(BITMAPINFOHEADER, biClrImportant),
              "header fields where GDI reads them");

// Returns 0 without touching dc if there is nothing to draw or nowhere to draw it; 1 means the
// calls were made.
int CPaletteBitmap::Draw(HDC dc, std::int32_t x, std::int32_t y) const {
    if (!IsValid() || dc == nullptr) return 0;
    ::SetStretchBltMode(dc, COLORONCOLOR);
    // Start row 0 with biHeight rows hands over the whole picture at once; the unsigned casts need
    // both sizes to be positive.
    const auto& header = GetHeader();
    ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(header.biWidth), static_cast<DWORD>(header.biHeight), 0, 0, 0,
                        static_cast<UINT>(header.biHeight), GetBits(),
                        reinterpret_cast<const BITMAPINFO*>(GetBlock()), DIB_RGB_COLORS);
    return 1;
}
