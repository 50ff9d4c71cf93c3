// Helpers for the shade tests: reading a bitmap's block byte by byte, and
// replaying the grain draws a pattern took so that its grain can be taken off
// a pixel again, leaving the value its formula gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"

namespace shade_test {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// Palette entry straight from the packed block: blue, green, red, reserved.
inline Rgb PaletteAt(const CPaletteBitmap& bitmap, int index) {
    const std::uint8_t* entry = bitmap.GetBlock() + 40 + 4 * index;
    return {entry[2], entry[1], entry[0]};
}

inline std::uint8_t ReservedAt(const CPaletteBitmap& bitmap, int index) {
    return bitmap.GetBlock()[40 + 4 * index + 3];
}

// Pixel byte of (x, r), r a row in memory order (0 = bottom row of the picture).
inline int PixelAtRow(const CPaletteBitmap& bitmap, int x, int r) {
    return bitmap.GetBits()[static_cast<std::size_t>(r) * static_cast<std::size_t>(bitmap.GetRowBytes()) +
                            static_cast<std::size_t>(x)];
}

// Pixel byte of (x, y), y counted from the top of the picture.
inline int PixelAt(const CPaletteBitmap& bitmap, int x, int y) {
    return PixelAtRow(bitmap, x, bitmap.GetHeight() - 1 - y);
}

// Header, palette and the visible pixels, rows bottom first, without the
// row padding (which nothing writes or reads).
inline std::vector<std::uint8_t> Picture(const CPaletteBitmap& bitmap) {
    const std::uint8_t* block = bitmap.GetBlock();
    std::vector<std::uint8_t> picture(block, block + 40 + bitmap.GetPaletteSize());
    for (int r = 0; r < bitmap.GetHeight(); ++r) {
        const std::uint8_t* row = bitmap.GetBits() + static_cast<std::size_t>(r) * std::size_t(bitmap.GetRowBytes());
        picture.insert(picture.end(), row, row + bitmap.GetWidth());
    }
    return picture;
}

// (a - b) modulo 256: a pixel with an addition taken off again.
inline int Minus(int a, int b) { return (a - b) & 0xFF; }

// Remembers the calling thread's grain state when constructed; afterwards
// tells how many draws were taken since and replays them.
class GrainRecorder {
public:
    GrainRecorder() : m_Start(ThreadGrainGenerator()) {}

    // Draws taken since construction, or -1 if more than limit.
    long DrawsTaken(long limit = 20'000'000) const {
        GrainGenerator probe = m_Start;
        const GrainGenerator now = ThreadGrainGenerator();
        for (long n = 0; n <= limit; ++n) {
            if (probe == now) return n;
            probe.Draw();
        }
        return -1;
    }

    std::vector<int> Draws(long count) const {
        GrainGenerator replay = m_Start;
        std::vector<int> draws(static_cast<std::size_t>(count));
        for (auto& d : draws) d = replay.Draw();
        return draws;
    }

    // The centred grain (-8..8) of draw number n.
    std::vector<int> Grains(long count) const {
        std::vector<int> grains = Draws(count);
        for (auto& g : grains) g = GrainGenerator::GrainFromDraw(g);
        return grains;
    }

private:
    GrainGenerator m_Start;
};

inline ShadeColors GreyScheme() {
    return {kestrava::MakeRgb(160, 160, 160), kestrava::MakeRgb(240, 240, 240), kestrava::MakeRgb(255, 255, 255)};
}

}  // namespace shade_test
