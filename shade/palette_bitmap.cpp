/*
 * Builds and edits device-independent bitmaps, each in one heap block whose layout Create fixes.
 * Create normalises the depth, works out the sizes and sets the members, and the other methods
 * find palette and pixels from those members, not from the header bytes in the block. Without a
 * block, the palette and pixel calls do nothing and GetBits gives null. Create leaves palette and
 * pixels unset, so both must be filled before anything reads them, BlendPalette included. A move
 * hands the block over, while CopyFrom allocates a second one.
 */
#include "shade/palette_bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr std::uint32_t kHeaderSize = sizeof(BitmapInfoHeader);

BitmapInfoHeader EmptyHeader() {
    BitmapInfoHeader header{};
    header.biSize = kHeaderSize;
    return header;
}

// Rounds up to the next depth handled here, so 0 becomes 1, 2 becomes 4 and 5 becomes 8;
// everything above 8 becomes 24, 16 and 32 included.
std::uint16_t NormalisedBitCount(std::uint16_t bitCount) {
    if (bitCount <= 1) return 1;
    if (bitCount <= 4) return 4;
    if (bitCount <= 8) return 8;
    return 24;
}

std::uint16_t PaletteEntriesFor(std::uint16_t bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

// One channel moved percent of the way toward target, the low 8 bits kept.
// Percentages outside 0-100 are allowed, so the general case is 64-bit.
std::uint8_t BlendChannel(std::uint8_t value, unsigned target, std::int32_t percent) {
    const std::int64_t p = percent;
    // Past 100 the result overshoots and wraps: value 100, target 200 and percent 200 give (-10000
    // + 40000) / 100 = 300, stored as 44.
    const std::int64_t blended = (std::int64_t{value} * (100 - p) + std::int64_t{target} * p) / 100;
    return static_cast<std::uint8_t>(blended & 0xFF);
}

// The usual case, 0-100, where everything stays small and unsigned.
std::uint8_t BlendChannelWithin100(std::uint8_t value, unsigned target, unsigned percent) {
    // Both products together stay at or below 25500, and the division rounds down: 10 toward 20 by
    // 25 percent is 1250 / 100 = 12.
    return static_cast<std::uint8_t>((value * (100u - percent) + target * percent) / 100u);
}

}  // namespace

CPaletteBitmap::CPaletteBitmap() : m_Header(EmptyHeader()), m_RowBytes(0), m_PaletteEntries(0) {}

CPaletteBitmap::~CPaletteBitmap() = default;

CPaletteBitmap::CPaletteBitmap(CPaletteBitmap&& other) noexcept
    : m_Block(std::move(other.m_Block)),
      m_Header(other.m_Header),
      m_RowBytes(other.m_RowBytes),
      m_PaletteEntries(other.m_PaletteEntries) {
    // Moving the pointer empties only other's block; its header and sizes were copied and must be
    // cleared to match.
    other.Reset();
}

CPaletteBitmap& CPaletteBitmap::operator=(CPaletteBitmap&& other) noexcept {
    // Without this test a self-move would end in Reset and free the bitmap's own block.
    if (this != &other) {
        m_Block = std::move(other.m_Block);
        m_Header = other.m_Header;
        m_RowBytes = other.m_RowBytes;
        m_PaletteEntries = other.m_PaletteEntries;
        other.Reset();
    }
    return *this;
}

void CPaletteBitmap::Reset() {
    m_Block.reset();
    m_Header = EmptyHeader();
    m_RowBytes = 0;
    m_PaletteEntries = 0;
}

std::uint8_t* CPaletteBitmap::Create(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    // The old block goes first, so its content is lost even when the new size is refused, and
    // pointers from GetBits or GetBlock no longer hold.
    m_Block.reset();
    if (width < 0 || height < 0) {
        Reset();
        return nullptr;
    }

    const std::uint16_t bits = NormalisedBitCount(bitCount);
    const std::uint16_t entries = PaletteEntriesFor(bits);

    // Sizes are computed wide and refused when they would not fit the DIB's
    // 32-bit fields: a wrapped size would under-allocate.
    const std::uint64_t rowBytes = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    // Cannot wrap in 64 bits: the widest 24-bit row is about 6.4e9 bytes, and times the largest
    // height that is about 1.4e19, below 1.8e19. Ten pixels at 24 bits are 240 bits, so 32 bytes a
    // row.
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(height);
    const std::uint64_t totalBytes = kHeaderSize + std::uint64_t{entries} * 4 + imageBytes;
    // The row needs its own limit because m_RowBytes is 32-bit signed: with height 0 the total
    // stays small however wide the row is.
    if (rowBytes > std::uint64_t(std::numeric_limits<std::int32_t>::max()) ||
        totalBytes > std::numeric_limits<std::uint32_t>::max()) {
        Reset();
        return nullptr;
    }

    m_PaletteEntries = entries;
    m_RowBytes = static_cast<std::int32_t>(rowBytes);
    m_Header = EmptyHeader();
    m_Header.biWidth = width;
    m_Header.biHeight = height;
    m_Header.biPlanes = 1;
    m_Header.biBitCount = bits;
    m_Header.biSizeImage = static_cast<std::uint32_t>(imageBytes);

    // GetTotalSize reads m_Header and m_PaletteEntries, so both must be set before this line.
    m_Block.reset(new (std::nothrow) std::uint8_t[GetTotalSize()]);
    if (!m_Block) return nullptr;
    std::memcpy(m_Block.get(), &m_Header, kHeaderSize);
    return m_Block.get();
}

std::uint8_t* CPaletteBitmap::GetBits() {
    return m_Block ? m_Block.get() + m_Header.biSize + GetPaletteSize() : nullptr;
}

const std::uint8_t* CPaletteBitmap::GetBits() const {
    return m_Block ? m_Block.get() + m_Header.biSize + GetPaletteSize() : nullptr;
}

void CPaletteBitmap::SetPalette(const std::uint8_t* entries, std::uint32_t count) {
    if (!m_Block) return;
    // A short list leaves the remaining entries as they were, a long one is cut off, and at 24
    // bits nothing is copied.
    std::memcpy(m_Block.get() + m_Header.biSize, entries, 4u * std::min<std::uint32_t>(count, m_PaletteEntries));
}

void CPaletteBitmap::BlendPalette(COLORREF colour, std::int32_t percent) {
    if (!m_Block) return;
    BlendPaletteEntries(m_Block.get() + m_Header.biSize, m_PaletteEntries, colour, percent);
}

void BlendPaletteEntries(std::uint8_t* entries, std::uint32_t count, COLORREF colour, std::int32_t percent) {
    const unsigned red = kestrava::RedOf(colour);
    const unsigned green = kestrava::GreenOf(colour);
    const unsigned blue = kestrava::BlueOf(colour);
    std::uint8_t* entry = entries;
    // Within 0-100 both paths give the same bytes; outside it the unsigned 100 - percent would
    // wrap, so the signed 64-bit path takes over.
    if (percent >= 0 && percent <= 100) {
        const auto p = static_cast<unsigned>(percent);
        for (unsigned i = 0; i < count; ++i, entry += 4) {
            entry[0] = BlendChannelWithin100(entry[0], blue, p);
            entry[1] = BlendChannelWithin100(entry[1], green, p);
            entry[2] = BlendChannelWithin100(entry[2], red, p);
        }
        return;
    }
    for (unsigned i = 0; i < count; ++i, entry += 4) {
        entry[0] = BlendChannel(entry[0], blue, percent);
        entry[1] = BlendChannel(entry[1], green, percent);
        entry[2] = BlendChannel(entry[2], red, percent);
    }
}

void CPaletteBitmap::SetPixelIndex(std::int32_t x, std::int32_t y, std::uint8_t index) {
    // One byte per pixel holds only at 8 bits: at 1 or 4 bits the byte
    // offset of x runs past the row (and, on the last row, past the block);
    // true colour has no palette to index.
    if (!m_Block || m_Header.biBitCount != 8) return;
    if (x < 0 || y < 0 || x >= m_Header.biWidth || y >= m_Header.biHeight) return;
    // Rows are stored bottom first: in a picture 10 wide and 3 high, with 12-byte rows, the point
    // (4, 0) lies in row 2, at byte 28.
    const std::size_t row = static_cast<std::size_t>(m_Header.biHeight - 1 - y);
    GetBits()[row * static_cast<std::size_t>(m_RowBytes) + static_cast<std::size_t>(x)] = index;
}

void CPaletteBitmap::Clear() {
    if (!m_Block) return;
    // The palette stays, so a picture with one turns wholly to the colour of entry 0.
    std::memset(GetBits(), 0, m_Header.biSizeImage);
}

void CPaletteBitmap::CopyFrom(const CPaletteBitmap& source) {
    // Create would free the very block about to be copied.
    if (this == &source) return;
    if (!source.m_Block) {  // an empty source gives an empty copy
        Reset();
        return;
    }
    // The source's bit count is already normalised, so Create arrives at the same sizes and
    // GetTotalSize fits both blocks.
    if (Create(source.m_Header.biWidth, source.m_Header.biHeight, source.m_Header.biBitCount)) {
        std::memcpy(m_Block.get(), source.m_Block.get(), GetTotalSize());
    }
}
