// The lane engine on AVX-512 (with its byte and word instructions):
// thirty-two 16-bit lanes per vector, sixty-four pixels a step. Only called
// when the processor and the system have AVX-512BW.
#include "shade/grain_engines.h"

#if defined(KESTRAVA_GRAIN_X86)
#include <immintrin.h>

// Everything from here on may use AVX-512BW; nothing here is reachable on a
// machine without it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif

namespace {

struct Avx512Ops {
    using V = __m512i;
    static constexpr int kLanes = 32;

    static V Splat16(std::uint16_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
    static V Splat8(std::uint8_t v) { return _mm512_set1_epi8(static_cast<char>(v)); }
    static V Load16(const std::uint16_t* p) { return _mm512_loadu_si512(p); }
    static V Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V MulLo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm512_mulhi_epu16(a, b); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Srli16By6(V a) { return _mm512_srli_epi16(a, 6); }
    static V PackUs16(V a, V b) { return _mm512_packus_epi16(a, b); }
    static V Add8(V a, V b) { return _mm512_add_epi8(a, b); }
    // AVX-512 compares unsigned words directly, into a mask.
    static V AddCarry(V hi, V productLo, V limit) {
        return _mm512_mask_add_epi16(hi, _mm512_cmpgt_epu16_mask(productLo, limit), hi, Splat16(1));
    }
};

}  // namespace

#define GRAIN_LANES_NAMESPACE avx512
#include "shade/grain_lanes_simd.h"

void WriteGrainRunAvx512(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                         GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state) {
    avx512::Run<Avx512Ops>(out, count, table, constant, mode, plan, state);
}

void WriteTwoGrainRunAvx512(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                            std::uint32_t state1, std::uint32_t state2) {
    avx512::RunTwo<Avx512Ops>(out, count, constant, plan, state1, state2);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
