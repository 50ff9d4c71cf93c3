// The shaded, grainy backgrounds of the dialogs and the look bitmaps of the
// shade button: a 256-entry palette ramping shadow -> face -> highlight, an
// integer formula per kind giving each pixel a palette index, and grain from
// a per-thread random sequence added on top.
//
// Portable: no Windows header. Integer arithmetic only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/colorref.h"
#include "shade/palette_bitmap.h"

enum ShadeKind : int {
    SHADE_NOISE = 0,  // also what any value outside 1-8 draws
    SHADE_DIAGONAL_LINEAR = 1,
    SHADE_VERTICAL_LINEAR = 2,
    SHADE_HORIZONTAL_LINEAR = 3,
    SHADE_VERTICAL = 4,
    SHADE_HORIZONTAL = 5,
    SHADE_DIAGONAL = 6,  // About dialog, button looks
    SHADE_BEVEL = 7,     // main dialog
    SHADE_HAIRLINES = 8,
};

// Button shadow, face and highlight colours of the current scheme.
struct ShadeColors {
    COLORREF shadow;
    COLORREF face;
    COLORREF highlight;
};

// GetSysColor's COLOR_BTNSHADOW, COLOR_BTNFACE and COLOR_BTNHIGHLIGHT on
// Windows; elsewhere the classic grey scheme (160, 240 and 255 grey).
ShadeColors SystemShadeColors();

// A jump of the grain generator over k draws: the state k draws ahead is
// multiplier * state + increment (mod 2^32), worked out once in O(log k).
// Lanes that start at their own offset in the sequence can then produce it
// side by side.
struct GrainJump {
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    constexpr std::uint32_t Apply(std::uint32_t state) const { return multiplier * state + increment; }
    // This jump, then next.
    constexpr GrainJump Then(const GrainJump& next) const {
        return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
    }
    static constexpr GrainJump Ahead(std::uint64_t draws);
};

// The grain generator: a linear congruential generator whose draws are 0-32767.
// Every pattern continues the calling thread's sequence, which starts at
// state 1 and is never reseeded, so a fresh thread always produces the same
// pictures and two calls of the same size produce different grain.
class GrainGenerator {
public:
    static constexpr std::uint32_t kMultiplier = 214013u;
    static constexpr std::uint32_t kIncrement = 2531011u;

    explicit constexpr GrainGenerator(std::uint32_t state = 1) : m_State(state) {}

    int Draw() {
        m_State = m_State * kMultiplier + kIncrement;
        return DrawOf(m_State);
    }
    // A centred grain, -8 to +8.
    int Grain() { return GrainFromDraw(Draw()); }
    // Moves on as if draws had been taken.
    void Skip(std::uint64_t draws) { m_State = GrainJump::Ahead(draws).Apply(m_State); }

    static constexpr int DrawOf(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }
    static constexpr int GrainFromDraw(int draw) { return draw / 2047 - 8; }

    std::uint32_t State() const { return m_State; }
    bool operator==(const GrainGenerator& other) const { return m_State == other.m_State; }
    bool operator!=(const GrainGenerator& other) const { return m_State != other.m_State; }

private:
    std::uint32_t m_State;
};

constexpr GrainJump GrainJump::Ahead(std::uint64_t draws) {
    GrainJump result;
    GrainJump power{GrainGenerator::kMultiplier, GrainGenerator::kIncrement};
    for (; draws != 0; draws >>= 1) {
        if (draws & 1u) result = result.Then(power);
        power = power.Then(power);
    }
    return result;
}

// The calling thread's generator. Hot loops copy it into a local and store
// it back, so that the state can live in a register while pixels are written.
GrainGenerator& ThreadGrainGenerator();

// The 256-entry shade palette: entries 0-128 from shadow to face, then
// 128-255 from face to highlight; 4 bytes each (blue, green, red, 0) as a
// bitmap's palette holds them.
struct ShadePalette {
    static constexpr std::uint32_t kEntries = 256;
    std::uint8_t entries[4 * kEntries];
};
ShadePalette MakeShadePalette(const ShadeColors& colors);

// Writes the shade palette into an 8-bit bitmap.
void CopyShadePalette(CPaletteBitmap& bitmap, const ShadePalette& palette);
void WriteShadePalette(CPaletteBitmap& bitmap, const ShadeColors& colors);

// The shade palette as the backgrounds use it: tinted 5 percent toward
// RGB(240, 240, 240).
ShadePalette MakeBackgroundPalette(const ShadeColors& colors);

// 8-bit pixel rows held elsewhere (a bitmap's, or a DIB section's), laid out
// as a bottom-up DIB: r = 0 is the bottom row of the picture, each row
// rowBytes long.
struct ShadeRows {
    std::uint8_t* bits;
    std::size_t rowBytes;
    int width;
    int height;

    std::uint8_t* Row(int r) const { return bits + static_cast<std::size_t>(r) * rowBytes; }
    std::uint64_t Pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
};

// Writes the palette indices of one kind into rows in place, drawing grain
// from the calling thread's sequence.
void FillShadeRows(const ShadeRows& rows, int kind);

// A shade palette as the 32-bit pixels of its entries: blue in the low
// byte, then green, red and the reserved byte.
struct ShadeColourTable {
    std::uint32_t pixels[ShadePalette::kEntries];
};
ShadeColourTable MakeShadeColourTable(const ShadePalette& palette);

// The pattern of kind as colours, for a 32-bit picture: the palette indices
// generated into `indices` (width x height bytes, rows packed, bottom row
// first), then each turned through the colour table into its pixel in
// `pixels`, laid out the same way.
void FillShadeColours(std::uint32_t* pixels, std::uint8_t* indices, int width, int height, int kind,
                      const ShadeColourTable& colours);

// Writes the pixels of one kind into bitmap as it is (palette untouched),
// drawing grain from the calling thread's sequence.
void FillShadePixels(CPaletteBitmap& bitmap, int kind);

// Re-creates bitmap as 8-bit width x height with the shade palette, tinted
// 5 percent toward RGB(240, 240, 240), and the pattern of kind. A bitmap that
// cannot be created is left empty.
void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height, const ShadeColors& colors);
// The same with SystemShadeColors(), read on every call.
void FillShadeBackground(CPaletteBitmap& bitmap, int kind, int width, int height);

// The six bitmaps of a shade button: four looks of one diagonal relief that
// differ only in their palettes, and the dotted focus-rectangle lines.
struct ShadeLooks {
    CPaletteBitmap normal;
    CPaletteBitmap pressed;
    CPaletteBitmap disabled;
    CPaletteBitmap hover;
    CPaletteBitmap focusLineH;
    CPaletteBitmap focusLineV;
};

// (Re)builds the looks for a button of width x height whose focus rectangle
// lies margin pixels inside its edge. If the focus lines or the normal look
// cannot be created, it stops there and the later bitmaps keep what they held.
void BuildShadeLooks(ShadeLooks& looks, int width, int height, int margin, const ShadeColors& colors);
