// The entry points of the lane engine compiled for each instruction set
// (grain_lanes_simd.h); grain_runs.cpp picks one per plan.
#pragma once

#include <cstdint>

#include "shade/grain_runs.h"

#if defined(__x86_64__) || defined(__i386__)
// Defined only on x86, where the functions below exist; code that calls them has to test it.
#define KESTRAVA_GRAIN_X86 1

// A null table adds nothing; otherwise count bytes of it are read. The plan's step must match the
// engine's width: 16 pixels here, 64 for AVX-512.
void WriteGrainRunSse2(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                       GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state);
// Adds the quotients of two states stepped by one plan, and overwrites out.
void WriteTwoGrainRunSse2(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                          std::uint32_t state1, std::uint32_t state2);
// Needs a processor and system that support AVX2, or it faults on an illegal instruction.
void WriteGrainRunAvx2(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                       GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state);
void WriteTwoGrainRunAvx2(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                          std::uint32_t state1, std::uint32_t state2);
void WriteGrainRunAvx512(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                         GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state);
void WriteTwoGrainRunAvx512(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                            std::uint32_t state1, std::uint32_t state2);
#endif
