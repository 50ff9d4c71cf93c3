// The lane engine on AVX2: sixteen 16-bit lanes per vector, thirty-two
// pixels a step. Only called when the processor and the system have AVX2.
#include "shade/grain_engines.h"

#if defined(KESTRAVA_GRAIN_X86)
#include <immintrin.h>

// Everything from here on may use AVX2; nothing here is reachable on a
// machine without it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

struct Avx2Ops {
    using V = __m256i;
    // Must equal what LanesPerVector gives for Avx2: the plan fills just that many entries of each
    // laneStart array and sets pixelsPerStep to twice it, 32.
    static constexpr int kLanes = 16;

    static V Splat16(std::uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V Splat8(std::uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
    static V Load16(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static V Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    // Unsigned because the plan's halves use all 16 bits: 0xFFFF * 0xFFFF has the high half
    // 0xFFFE, where a signed multiply would give 0.
    static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Srli16By6(V a) { return _mm256_srli_epi16(a, 6); }
    // Packs within each 128-bit half, so the bytes are a's lanes 0-7, b's 0-7, a's 8-15, b's 8-15.
    // The plan starts a first vector at pixels 0-7 and 16-23 and a second at 8-15 and 24-31, so
    // packing them in that order gives pixel order.
    static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Add8(V a, V b) { return _mm256_add_epi8(a, b); }
    static V AddCarry(V hi, V productLo, V limit) {
        // Flipping the top bit of both sides makes the signed compare order them as unsigned:
        // 0x8001 against 0x7FFF becomes 1 against -1. A true lane is all ones, that is -1, so
        // subtracting it adds the carry.
        const V sign = Splat16(0x8000);
        return _mm256_sub_epi16(hi,
                                _mm256_cmpgt_epi16(_mm256_xor_si256(productLo, sign), _mm256_xor_si256(limit, sign)));
    }
};

}  // namespace

#define GRAIN_LANES_NAMESPACE avx2
#include "shade/grain_lanes_simd.h"

// WriteGrainRun comes here only with count above 0 and plan.engine set to Avx2, so the plan's
// lanes match Avx2Ops.
void WriteGrainRunAvx2(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                       GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state) {
    avx2::Run<Avx2Ops>(out, count, table, constant, mode, plan, state);
}

void WriteTwoGrainRunAvx2(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                          std::uint32_t state1, std::uint32_t state2) {
    avx2::RunTwo<Avx2Ops>(out, count, constant, plan, state1, state2);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
