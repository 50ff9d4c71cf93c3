// The lane engine on SSE2: eight 16-bit lanes per vector, sixteen pixels a
// step. Every x86-64 processor has SSE2; the 32-bit program is built for
// plain i686 and calls this only where the processor has it.
#include "shade/grain_engines.h"

#if defined(KESTRAVA_GRAIN_X86)
#include <emmintrin.h>

// Everything from here on may use SSE2, and only this: the headers above
// (and the inline functions they define, which other files share) keep the
// build's own instruction set.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif

namespace {

struct Sse2Ops {
    using V = __m128i;
    static constexpr int kLanes = 8;

    static V Splat16(std::uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V Splat8(std::uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
    static V Load16(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Srli16By6(V a) { return _mm_srli_epi16(a, 6); }
    static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V Add8(V a, V b) { return _mm_add_epi8(a, b); }
    // hi + 1 where productLo > limit (unsigned); SSE2 compares signed only.
    static V AddCarry(V hi, V productLo, V limit) {
        const V sign = Splat16(0x8000);
        return _mm_sub_epi16(hi, _mm_cmpgt_epi16(_mm_xor_si128(productLo, sign), _mm_xor_si128(limit, sign)));
    }
};

}  // namespace

#define GRAIN_LANES_NAMESPACE sse2
#include "shade/grain_lanes_simd.h"

void WriteGrainRunSse2(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                       GrainWrite mode, const GrainLanePlan& plan, std::uint32_t state) {
    sse2::Run<Sse2Ops>(out, count, table, constant, mode, plan, state);
}

void WriteTwoGrainRunSse2(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                          std::uint32_t state1, std::uint32_t state2) {
    sse2::RunTwo<Sse2Ops>(out, count, constant, plan, state1, state2);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
