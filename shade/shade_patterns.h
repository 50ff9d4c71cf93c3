// The shaded, grainy backgrounds of the dialogs and the look bitmaps of the
// shade button: a 256-entry palette ramping shadow -> face -> highlight, an
// integer formula per kind giving each pixel a palette index, and grain from
// a per-thread random sequence added on top.
//
// Portable: no Windows header. Integer arithmetic only.
#pragma once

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

// The grain generator: a linear congruential generator whose draws are 0-32767.
// Every pattern continues the calling thread's sequence, which starts at
// state 1 and is never reseeded, so a fresh thread always produces the same
// pictures and two calls of the same size produce different grain.
class GrainGenerator {
public:
    explicit constexpr GrainGenerator(std::uint32_t state = 1) : m_State(state) {}

    int Draw() {
        m_State = m_State * 214013u + 2531011u;
        return static_cast<int>((m_State >> 16) & 0x7FFFu);
    }
    // A centred grain, -8 to +8.
    int Grain() { return GrainFromDraw(Draw()); }

    static constexpr int GrainFromDraw(int draw) { return draw / 2047 - 8; }

    std::uint32_t State() const { return m_State; }
    bool operator==(const GrainGenerator& other) const { return m_State == other.m_State; }
    bool operator!=(const GrainGenerator& other) const { return m_State != other.m_State; }

private:
    std::uint32_t m_State;
};

// The calling thread's generator. Hot loops copy it into a local and store
// it back, so that the state can live in a register while pixels are written.
GrainGenerator& ThreadGrainGenerator();

// Writes the 256-entry shade palette into an 8-bit bitmap: entries 0-128
// from shadow to face, then 128-255 from face to highlight.
void WriteShadePalette(CPaletteBitmap& bitmap, const ShadeColors& colors);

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
