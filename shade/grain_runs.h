// Runs of grain written into pixel rows at memory speed. A run's draws are
// the generator's sequence laid out along the pixels, one draw every
// `stride` draws of the sequence (1 along a row, the height when a pattern
// visits column by column). Sixteen lanes, each opened at its own offset by
// a jump, produce those draws side by side; the bytes are exactly what the
// serial chain would give.
//
// The value a run adds is the draw's quotient q = draw / 2047 (0-16); the
// centred grain of the patterns is q - 8, which callers fold into their
// constant. All byte arithmetic is modulo 256.
#pragma once

#include <cstdint>

#include "shade/shade_patterns.h"

// The jumps of one stride: where each of the sixteen lanes starts, and how
// far all of them move for the next sixteen pixels.
struct GrainLanePlan {
    static constexpr int kLanes = 16;

    explicit GrainLanePlan(std::uint64_t stride);

    GrainJump laneStart[kLanes];  // lane j's first draw: j * stride + 1 draws on
    GrainJump step;               // kLanes * stride draws
    GrainJump pixel;              // stride draws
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
