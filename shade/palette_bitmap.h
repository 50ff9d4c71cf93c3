// An 8-bit (or 1-, 4-, 24-bit) device-independent bitmap held as one packed
// block: a 40-byte information header, the palette (blue, green, red,
// reserved per entry) and the pixel rows, bottom row first, each padded to a
// multiple of 4 bytes. Windows' DIB functions take the block as it stands, so
// drawing needs no conversion; the pixels are palette indices, so re-tinting
// a picture touches only its palette.
//
// Portable: no Windows header. Draw exists only when building for Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/colorref.h"

#if defined(_WIN32)
// The same declaration as <windows.h> makes for HDC (STRICT handles), so both
// may be in scope together.
struct HDC__;
typedef HDC__* HDC;
#endif

// Field for field the platform's BITMAPINFOHEADER.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the packed block starts with exactly 40 header bytes");
static_assert(offsetof(BitmapInfoHeader, biBitCount) == 14 && offsetof(BitmapInfoHeader, biSizeImage) == 20 &&
                  offsetof(BitmapInfoHeader, biClrImportant) == 36,
              "header fields at their DIB offsets");

// Moves count palette entries (4 bytes each: blue, green, red, reserved)
// percent of the way toward colour; the reserved bytes are not touched.
void BlendPaletteEntries(std::uint8_t* entries, std::uint32_t count, COLORREF colour, std::int32_t percent);

class CPaletteBitmap {
public:
    CPaletteBitmap();
    ~CPaletteBitmap();

    // Content is copied with CopyFrom; the object itself only moves.
    CPaletteBitmap(const CPaletteBitmap&) = delete;
    CPaletteBitmap& operator=(const CPaletteBitmap&) = delete;
    CPaletteBitmap(CPaletteBitmap&& other) noexcept;
    CPaletteBitmap& operator=(CPaletteBitmap&& other) noexcept;

    // Replaces the block with a new, uninitialised one (header copied in).
    // The bit count is normalised to 1, 4, 8 or 24. Returns the block, or null
    // when it cannot be had: out of memory, a size too large for a 32-bit
    // DIB, or a negative width or height; the bitmap is then empty.
    std::uint8_t* Create(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

    bool IsValid() const { return m_Block != nullptr; }

    // First pixel row in memory, which is the bottom row of the picture.
    std::uint8_t* GetBits();
    const std::uint8_t* GetBits() const;

    std::uint32_t GetPaletteSize() const { return std::uint32_t{m_PaletteEntries} * 4u; }
    std::uint32_t GetTotalSize() const { return m_Header.biSize + GetPaletteSize() + m_Header.biSizeImage; }

    void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        if (!m_Block || index >= m_PaletteEntries) return;
        std::uint8_t* entry = m_Block.get() + m_Header.biSize + 4u * index;
        entry[0] = blue;
        entry[1] = green;
        entry[2] = red;
        entry[3] = 0;
    }
    // Copies entries (4 bytes each: blue, green, red, reserved) over the
    // first of the palette's entries, as many as both have.
    void SetPalette(const std::uint8_t* entries, std::uint32_t count);
    // Moves every palette entry percent of the way toward colour.
    void BlendPalette(COLORREF colour, std::int32_t percent);
    // y counts from the top of the picture; points outside are dropped.
    void SetPixelIndex(std::int32_t x, std::int32_t y, std::uint8_t index);
    // Zeroes every pixel byte, row padding included.
    void Clear();
    // Becomes an independent byte-for-byte copy of source.
    void CopyFrom(const CPaletteBitmap& source);

#if defined(_WIN32)
    // Copies the picture 1:1 with its top-left corner at (x, y), the palette
    // entries taken as RGB colours. 1 when drawn, 0 when empty or dc is null.
    int Draw(HDC dc, std::int32_t x, std::int32_t y) const;
#endif

    // The whole packed block (header, palette, rows); null when empty.
    const std::uint8_t* GetBlock() const { return m_Block.get(); }
    const BitmapInfoHeader& GetHeader() const { return m_Header; }
    std::int32_t GetWidth() const { return m_Header.biWidth; }
    std::int32_t GetHeight() const { return m_Header.biHeight; }
    std::int32_t GetRowBytes() const { return m_RowBytes; }

private:
    void Reset();

    std::unique_ptr<std::uint8_t[]> m_Block;
    BitmapInfoHeader m_Header;
    std::int32_t m_RowBytes;
    std::uint16_t m_PaletteEntries;
};
