// Sixteen lanes of the grain generator, each a 32-bit state kept as two
// 16-bit halves so that SSE2's 16-bit multiplies can step eight lanes per
// instruction (SSE2 has no 32-bit low multiply). The draw is the high half
// less its top bit, so it falls out of the representation directly.
//
// A state s = hi * 2^16 + lo stepped by s' = A * s + C (mod 2^32), with
// A = ah * 2^16 + al and C = ch * 2^16 + cl:
//   lo' = low16(al * lo) + cl
//   hi' = high16(al * lo) + ah * lo + al * hi + ch + carry (mod 2^16)
// where carry is 1 when low16(al * lo) + cl overflows 16 bits.
//
// draw / 2047 for every draw 0-32767 is exactly ((draw + 1) * 2049) >> 22,
// which one 16-bit high multiply and a shift give.
#include "shade/grain_runs.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

GrainLanePlan::GrainLanePlan(std::uint64_t stride)
    : step(GrainJump::Ahead(kLanes * stride)), pixel(GrainJump::Ahead(stride)) {
    for (int j = 0; j < kLanes; ++j) laneStart[j] = GrainJump::Ahead(std::uint64_t(j) * stride + 1);
}

namespace {

constexpr int kQuotientMultiplier = 2049;
constexpr int kQuotientShift = 22;
static_assert(((32767 + 1) * kQuotientMultiplier) >> kQuotientShift == 32767 / 2047 &&
                  ((2046 + 1) * kQuotientMultiplier) >> kQuotientShift == 0 &&
                  ((2047 + 1) * kQuotientMultiplier) >> kQuotientShift == 1,
              "the quotient by 2047 as a multiply and shift");

#if defined(__SSE2__)

struct StepConstants {
    __m128i al, ah, cl, ch;
    __m128i carryLimit;  // (0xFFFF - cl) with the sign bit flipped, for a signed compare
    __m128i signBit, drawMask, one, quotientMultiplier;

    explicit StepConstants(const GrainJump& jump)
        : al(Splat(jump.multiplier & 0xFFFFu)),
          ah(Splat(jump.multiplier >> 16)),
          cl(Splat(jump.increment & 0xFFFFu)),
          ch(Splat(jump.increment >> 16)),
          carryLimit(Splat((0xFFFFu - (jump.increment & 0xFFFFu)) ^ 0x8000u)),
          signBit(Splat(0x8000u)),
          drawMask(Splat(0x7FFFu)),
          one(Splat(1)),
          quotientMultiplier(Splat(kQuotientMultiplier)) {}

    static __m128i Splat(unsigned value) { return _mm_set1_epi16(static_cast<short>(value)); }
};

// Eight lanes: the low and the high halves of their states.
struct Lanes8 {
    __m128i lo, hi;

    void Step(const StepConstants& k) {
        const __m128i productLo = _mm_mullo_epi16(k.al, lo);
        const __m128i productHi = _mm_mulhi_epu16(k.al, lo);
        const __m128i cross = _mm_add_epi16(_mm_mullo_epi16(k.ah, lo), _mm_mullo_epi16(k.al, hi));
        const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(productLo, k.signBit), k.carryLimit);  // -1 or 0
        lo = _mm_add_epi16(productLo, k.cl);
        hi = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(productHi, cross), k.ch), carry);
    }

    // draw / 2047 of each lane's current state, 0-16.
    __m128i Quotients(const StepConstants& k) const {
        const __m128i draw = _mm_and_si128(hi, k.drawMask);
        return _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(draw, k.one), k.quotientMultiplier),
                              kQuotientShift - 16);
    }
};

// Sixteen lanes whose current states are the draws of the next sixteen pixels.
struct Lanes16 {
    Lanes8 first, second;  // lanes 0-7 and 8-15

    Lanes16(const GrainLanePlan& plan, std::uint32_t state) {
        alignas(16) std::uint16_t lo[GrainLanePlan::kLanes];
        alignas(16) std::uint16_t hi[GrainLanePlan::kLanes];
        for (int j = 0; j < GrainLanePlan::kLanes; ++j) {
            const std::uint32_t laneState = plan.laneStart[j].Apply(state);
            lo[j] = static_cast<std::uint16_t>(laneState & 0xFFFFu);
            hi[j] = static_cast<std::uint16_t>(laneState >> 16);
        }
        first = {_mm_load_si128(reinterpret_cast<const __m128i*>(lo)),
                 _mm_load_si128(reinterpret_cast<const __m128i*>(hi))};
        second = {_mm_load_si128(reinterpret_cast<const __m128i*>(lo + 8)),
                  _mm_load_si128(reinterpret_cast<const __m128i*>(hi + 8))};
    }

    // The sixteen quotients as bytes, then on to the next sixteen pixels.
    __m128i Next(const StepConstants& k) {
        const __m128i bytes = _mm_packus_epi16(first.Quotients(k), second.Quotients(k));
        first.Step(k);
        second.Step(k);
        return bytes;
    }
};

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The last pixels of a run: sixteen values made in a scratch block, the
// pixels that exist taken from it.
template <typename Combine>
void WriteTail(std::uint8_t* out, int count, __m128i values, Combine combine) {
    alignas(16) std::uint8_t scratch[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(scratch), values);
    for (int i = 0; i < count; ++i) out[i] = combine(i, scratch[i]);
}

template <bool kTable, bool kAdd>
void RunOne(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant, const GrainLanePlan& plan,
            std::uint32_t state) {
    const StepConstants k(plan.step);
    Lanes16 lanes(plan, state);
    const __m128i c = _mm_set1_epi8(static_cast<char>(constant));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i v = _mm_add_epi8(lanes.Next(k), c);
        if (kTable) v = _mm_add_epi8(v, Load(table + i));
        if (kAdd) v = _mm_add_epi8(v, Load(out + i));
        Store(out + i, v);
    }
    if (i == count) return;
    WriteTail(out + i, count - i, _mm_add_epi8(lanes.Next(k), c), [&](int t, std::uint8_t v) {
        if (kTable) v = static_cast<std::uint8_t>(v + table[i + t]);
        if (kAdd) v = static_cast<std::uint8_t>(v + out[i + t]);
        return v;
    });
}

void RunTwo(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan, std::uint32_t state1,
            std::uint32_t state2) {
    const StepConstants k(plan.step);
    Lanes16 lanes1(plan, state1);
    Lanes16 lanes2(plan, state2);
    const __m128i c = _mm_set1_epi8(static_cast<char>(constant));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i q1 = lanes1.Next(k);
        Store(out + i, _mm_add_epi8(_mm_add_epi8(q1, lanes2.Next(k)), c));
    }
    if (i == count) return;
    const __m128i q1 = lanes1.Next(k);
    WriteTail(out + i, count - i, _mm_add_epi8(_mm_add_epi8(q1, lanes2.Next(k)), c),
              [](int, std::uint8_t v) { return v; });
}

#else  // no SSE2: one lane, stepping pixel by pixel

int Quotient(std::uint32_t state) { return GrainGenerator::DrawOf(state) / 2047; }

template <bool kTable, bool kAdd>
void RunOne(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant, const GrainLanePlan& plan,
            std::uint32_t state) {
    std::uint32_t s = plan.laneStart[0].Apply(state);
    for (int i = 0; i < count; ++i, s = plan.pixel.Apply(s)) {
        int v = constant + Quotient(s);
        if (kTable) v += table[i];
        if (kAdd) v += out[i];
        out[i] = static_cast<std::uint8_t>(v);
    }
}

void RunTwo(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan, std::uint32_t state1,
            std::uint32_t state2) {
    std::uint32_t s1 = plan.laneStart[0].Apply(state1);
    std::uint32_t s2 = plan.laneStart[0].Apply(state2);
    for (int i = 0; i < count; ++i, s1 = plan.pixel.Apply(s1), s2 = plan.pixel.Apply(s2)) {
        out[i] = static_cast<std::uint8_t>(constant + Quotient(s1) + Quotient(s2));
    }
}

#endif

}  // namespace

void WriteGrainRun(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant, GrainWrite mode,
                   const GrainLanePlan& plan, std::uint32_t state) {
    if (count <= 0) return;
    const bool add = mode == GrainWrite::Add;
    if (table) {
        add ? RunOne<true, true>(out, count, table, constant, plan, state)
            : RunOne<true, false>(out, count, table, constant, plan, state);
    } else {
        add ? RunOne<false, true>(out, count, table, constant, plan, state)
            : RunOne<false, false>(out, count, table, constant, plan, state);
    }
}

void WriteTwoGrainRun(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                      std::uint32_t state1, std::uint32_t state2) {
    if (count <= 0) return;
    RunTwo(out, count, constant, plan, state1, state2);
}
