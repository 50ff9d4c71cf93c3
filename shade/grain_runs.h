// Runs of grain written into pixel rows at memory speed. A run's draws are
// the generator's sequence laid out along the pixels, one draw every
// `stride` draws of the sequence (1 along a row, the height when a pattern
// visits column by column). Lanes, each opened at its own offset by a jump,
// produce those draws side by side; the bytes are exactly what the serial
// chain would give.
//
// The value a run adds is the draw's quotient q = draw / 2047 (0-16); the
// centred grain of the patterns is q - 8, which callers fold into their
// constant. All byte arithmetic is modulo 256.
#pragma once

#include <cstdint>

#include "shade/shade_patterns.h"

// The vector instructions that run the lanes, each chosen at run time when
// the processor and the system have it (SSE2 always on x86-64; the 32-bit
// program also runs on i686 processors without any).
enum class GrainEngine { Portable, Sse2, Avx2, Avx512 };

// The widest engine this machine runs, chosen once.
GrainEngine BestGrainEngine();
bool GrainEngineAvailable(GrainEngine engine);
// "portable", "SSE2", "AVX2" or "AVX-512", for reports.
const char* GrainEngineName(GrainEngine engine);
// The engine new plans use: BestGrainEngine() unless set. Tests set it to
// hold every engine this machine has to the serial bytes; returns the
// previous one.
GrainEngine SetGrainEngine(GrainEngine engine);

// The jumps of one stride for one engine: where each lane starts and how
// far all of them move at each step, kept as the 16-bit halves the vector
// code multiplies with, in the order of its lanes.
struct GrainLanePlan {
    static constexpr int kMaxLanesPerVector = 32;

    explicit GrainLanePlan(std::uint64_t stride);

    // Read with unaligned loads: 64-bit MinGW cannot align the stack
    // beyond 16 bytes.
    struct Halves {
        std::uint16_t al[kMaxLanesPerVector];
        std::uint16_t ah[kMaxLanesPerVector];
        std::uint16_t cl[kMaxLanesPerVector];
        std::uint16_t ch[kMaxLanesPerVector];
    };

    GrainEngine engine;
    int pixelsPerStep;       // two vectors' lanes
    GrainJump pixel;         // stride draws: the next pixel's draw
    GrainJump firstDraw;     // 1 draw: the run's first pixel
    GrainJump step;          // pixelsPerStep * stride draws
    Halves laneStart[2];     // the first and second vector's lanes: their first draws
};

enum class GrainWrite { Set, Add };

// For i in 0..count-1, with q_i the quotient of the draw taken i * stride
// draws after `state` (the generator's state before the run's first draw):
//   out[i] = (Add ? out[i] : 0) + (table ? table[i] : 0) + constant + q_i
void WriteGrainRun(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                   GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state);

// Two sequences over the same pixels: out[i] = constant + q1_i + q2_i.
void WriteTwoGrainRun(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                      std::uint32_t state1, std::uint32_t state2);
