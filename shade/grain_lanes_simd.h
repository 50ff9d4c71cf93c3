// The lane engine, written once over a small set of vector operations
// (Ops) and compiled for each instruction set in a file of its own. Every
// name here has internal linkage, so that the copies compiled for different
// instruction sets never stand in for one another at link time.
//
// A state s = hi * 2^16 + lo stepped by s' = A * s + C (mod 2^32), with
// A = ah * 2^16 + al and C = ch * 2^16 + cl:
//   lo' = low16(al * lo) + cl
//   hi' = high16(al * lo) + ah * lo + al * hi + ch + carry (mod 2^16)
// where carry is 1 when low16(al * lo) + cl overflows 16 bits. Sixteen-bit
// halves let one multiply instruction step eight (SSE2) to thirty-two
// (AVX-512) lanes, and the draw is the high half less its top bit.
//
// draw / 2047 for every draw 0-32767 is exactly ((draw + 1) * 2049) >> 22:
// a 16-bit high multiply and a shift.
//
// Two vectors make one step. Packing their quotients to bytes works in
// 128-bit pieces, so piece k of the first vector holds pixels 16k..16k+7
// and piece k of the second 16k+8..16k+15; the plan's lane constants are
// laid out in that order.
#pragma once

#include <cstdint>

#include "shade/grain_runs.h"

namespace {
namespace GRAIN_LANES_NAMESPACE {

template <typename Ops>
struct Constants {
    using V = typename Ops::V;
    V al, ah, cl, ch, carryLimit;
};

template <typename Ops>
Constants<Ops> Uniform(const GrainJump& jump) {
    const std::uint16_t cl = static_cast<std::uint16_t>(jump.increment & 0xFFFFu);
    return {Ops::Splat16(static_cast<std::uint16_t>(jump.multiplier & 0xFFFFu)),
            Ops::Splat16(static_cast<std::uint16_t>(jump.multiplier >> 16)), Ops::Splat16(cl),
            Ops::Splat16(static_cast<std::uint16_t>(jump.increment >> 16)),
            Ops::Splat16(static_cast<std::uint16_t>(0xFFFFu - cl))};
}

template <typename Ops>
Constants<Ops> PerLane(const GrainLanePlan::Halves& halves) {
    Constants<Ops> k{Ops::Load16(halves.al), Ops::Load16(halves.ah), Ops::Load16(halves.cl), Ops::Load16(halves.ch),
                     {}};
    k.carryLimit = Ops::Sub16(Ops::Splat16(0xFFFF), k.cl);
    return k;
}

// Lanes as the low and high halves of their states.
template <typename Ops>
struct Lanes {
    using V = typename Ops::V;
    V lo, hi;

    void Step(const Constants<Ops>& k) {
        const V productLo = Ops::MulLo16(k.al, lo);
        const V productHi = Ops::MulHiU16(k.al, lo);
        const V cross = Ops::Add16(Ops::MulLo16(k.ah, lo), Ops::MulLo16(k.al, hi));
        // Carry out of the low half: productLo + cl > 0xFFFF.
        hi = Ops::AddCarry(Ops::Add16(Ops::Add16(productHi, cross), k.ch), productLo, k.carryLimit);
        lo = Ops::Add16(productLo, k.cl);
    }

    V Quotients() const {
        const V draw = Ops::And(hi, Ops::Splat16(0x7FFF));
        return Ops::Srli16By6(Ops::MulHiU16(Ops::Add16(draw, Ops::Splat16(1)), Ops::Splat16(2049)));
    }
};

// Two vectors of lanes whose states are the draws of the next pixels.
template <typename Ops>
struct Stepper {
    using V = typename Ops::V;
    static constexpr int kPixels = 2 * Ops::kLanes;
    Lanes<Ops> first, second;
    Constants<Ops> step;

    Stepper(const GrainLanePlan& plan, std::uint32_t state) : step(Uniform<Ops>(plan.step)) {
        const V lo = Ops::Splat16(static_cast<std::uint16_t>(state & 0xFFFFu));
        const V hi = Ops::Splat16(static_cast<std::uint16_t>(state >> 16));
        first = {lo, hi};
        second = {lo, hi};
        first.Step(PerLane<Ops>(plan.laneStart[0]));
        second.Step(PerLane<Ops>(plan.laneStart[1]));
    }

    // The quotients of the next kPixels pixels as bytes, in pixel order.
    V Next() {
        const V bytes = Ops::PackUs16(first.Quotients(), second.Quotients());
        first.Step(step);
        second.Step(step);
        return bytes;
    }
};

template <typename Ops, typename Combine>
void WriteTail(std::uint8_t* out, int count, typename Ops::V values, Combine combine) {
    alignas(64) std::uint8_t scratch[sizeof(typename Ops::V)];
    Ops::Store(scratch, values);
    for (int i = 0; i < count; ++i) out[i] = combine(i, scratch[i]);
}

template <typename Ops, bool kTable, bool kAdd>
void RunOne(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant, const GrainLanePlan& plan,
            std::uint32_t state) {
    using V = typename Ops::V;
    constexpr int kPixels = Stepper<Ops>::kPixels;
    Stepper<Ops> lanes(plan, state);
    const V c = Ops::Splat8(constant);
    int i = 0;
    for (; i + kPixels <= count; i += kPixels) {
        V v = Ops::Add8(lanes.Next(), c);
        if (kTable) v = Ops::Add8(v, Ops::Load(table + i));
        if (kAdd) v = Ops::Add8(v, Ops::Load(out + i));
        Ops::Store(out + i, v);
    }
    if (i == count) return;
    WriteTail<Ops>(out + i, count - i, Ops::Add8(lanes.Next(), c), [&](int t, std::uint8_t v) {
        if (kTable) v = static_cast<std::uint8_t>(v + table[i + t]);
        if (kAdd) v = static_cast<std::uint8_t>(v + out[i + t]);
        return v;
    });
}

template <typename Ops>
void RunTwo(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan, std::uint32_t state1,
            std::uint32_t state2) {
    using V = typename Ops::V;
    constexpr int kPixels = Stepper<Ops>::kPixels;
    Stepper<Ops> lanes1(plan, state1);
    Stepper<Ops> lanes2(plan, state2);
    const V c = Ops::Splat8(constant);
    int i = 0;
    for (; i + kPixels <= count; i += kPixels) {
        const V q1 = lanes1.Next();
        Ops::Store(out + i, Ops::Add8(Ops::Add8(q1, lanes2.Next()), c));
    }
    if (i == count) return;
    const V q1 = lanes1.Next();
    WriteTail<Ops>(out + i, count - i, Ops::Add8(Ops::Add8(q1, lanes2.Next()), c),
                   [](int, std::uint8_t v) { return v; });
}

template <typename Ops>
void Run(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant, GrainWrite mode,
         const GrainLanePlan& plan, std::uint32_t state) {
    const bool add = mode == GrainWrite::Add;
    if (table) {
        add ? RunOne<Ops, true, true>(out, count, table, constant, plan, state)
            : RunOne<Ops, true, false>(out, count, table, constant, plan, state);
    } else {
        add ? RunOne<Ops, false, true>(out, count, table, constant, plan, state)
            : RunOne<Ops, false, false>(out, count, table, constant, plan, state);
    }
}

}  // namespace GRAIN_LANES_NAMESPACE
}  // namespace
