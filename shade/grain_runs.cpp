// Plans of lanes, the choice of engine, and a portable engine for machines
// without x86 vector instructions (one lane, stepping pixel by pixel).
#include "shade/grain_runs.h"

#include <atomic>

#include "shade/grain_engines.h"

#if defined(KESTRAVA_GRAIN_X86)
#include <cpuid.h>
#endif

namespace {

#if defined(KESTRAVA_GRAIN_X86)
// The processor's answer alone is not enough for AVX: the system must also
// save the wider registers on a thread switch, which XCR0 says. Read here
// rather than with __builtin_cpu_supports, whose model of every processor
// is about 5 KB of the program.
constexpr unsigned kXcr0SseAvx = 0x06;          // XMM and upper YMM state
constexpr unsigned kXcr0Avx512 = 0x06 | 0xE0;   // and the opmask and ZMM state

unsigned ReadXcr0() {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}
#endif

GrainEngine DetectBestEngine() {
#if defined(KESTRAVA_GRAIN_X86)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return GrainEngine::Portable;
    // The 32-bit program runs on i686 processors without SSE2 too.
    const bool sse2 = (edx & bit_SSE2) != 0;
    const bool avx = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0;
    const unsigned xcr0 = avx ? ReadXcr0() : 0;
    unsigned leaf7ebx = 0;  // stays 0 where leaf 7 is beyond the processor
    if (avx) __get_cpuid_count(7, 0, &eax, &leaf7ebx, &ecx, &edx);
    if ((xcr0 & kXcr0Avx512) == kXcr0Avx512 && (leaf7ebx & bit_AVX512F) != 0 && (leaf7ebx & bit_AVX512BW) != 0) {
        return GrainEngine::Avx512;
    }
    if ((xcr0 & kXcr0SseAvx) == kXcr0SseAvx && (leaf7ebx & bit_AVX2) != 0) return GrainEngine::Avx2;
    if (sse2) return GrainEngine::Sse2;
#endif
    return GrainEngine::Portable;
}

int LanesPerVector(GrainEngine engine) {
    switch (engine) {
        case GrainEngine::Sse2: return 8;
        case GrainEngine::Avx2: return 16;
        case GrainEngine::Avx512: return 32;
        default: return 1;
    }
}

// Chosen on first use. No function-local statics here: their thread-safe
// guards would link the exception runtime into the lean release. Threads
// that race on the first use detect the same engine, so a plain atomic does.
constexpr int kNotChosen = -1;
std::atomic<int> g_BestEngine{kNotChosen};
std::atomic<int> g_CurrentEngine{kNotChosen};

GrainEngine CurrentEngine() {
    const int current = g_CurrentEngine.load(std::memory_order_relaxed);
    return current == kNotChosen ? BestGrainEngine() : static_cast<GrainEngine>(current);
}

void SetHalves(GrainLanePlan::Halves& halves, int lane, const GrainJump& jump) {
    halves.al[lane] = static_cast<std::uint16_t>(jump.multiplier & 0xFFFFu);
    halves.ah[lane] = static_cast<std::uint16_t>(jump.multiplier >> 16);
    halves.cl[lane] = static_cast<std::uint16_t>(jump.increment & 0xFFFFu);
    halves.ch[lane] = static_cast<std::uint16_t>(jump.increment >> 16);
}

int Quotient(std::uint32_t state) { return GrainGenerator::DrawOf(state) / 2047; }

template <bool kTable, bool kAdd>
void RunPortable(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant,
                 const GrainLanePlan& plan, std::uint32_t state) {
    std::uint32_t s = plan.firstDraw.Apply(state);
    for (int i = 0; i < count; ++i, s = plan.pixel.Apply(s)) {
        int v = constant + Quotient(s);
        if (kTable) v += table[i];
        if (kAdd) v += out[i];
        out[i] = static_cast<std::uint8_t>(v);
    }
}

}  // namespace

GrainEngine BestGrainEngine() {
    int best = g_BestEngine.load(std::memory_order_relaxed);
    if (best == kNotChosen) {
        best = static_cast<int>(DetectBestEngine());
        g_BestEngine.store(best, std::memory_order_relaxed);
    }
    return static_cast<GrainEngine>(best);
}

bool GrainEngineAvailable(GrainEngine engine) {
    if (engine == GrainEngine::Portable) return true;
#if defined(KESTRAVA_GRAIN_X86)
    switch (engine) {
        case GrainEngine::Sse2: return BestGrainEngine() != GrainEngine::Portable;
        case GrainEngine::Avx2: return BestGrainEngine() == GrainEngine::Avx2 || BestGrainEngine() == GrainEngine::Avx512;
        case GrainEngine::Avx512: return BestGrainEngine() == GrainEngine::Avx512;
        default: break;
    }
#endif
    return false;
}

const char* GrainEngineName(GrainEngine engine) {
    switch (engine) {
        case GrainEngine::Sse2: return "SSE2";
        case GrainEngine::Avx2: return "AVX2";
        case GrainEngine::Avx512: return "AVX-512";
        default: return "portable";
    }
}

GrainEngine SetGrainEngine(GrainEngine engine) {
    const GrainEngine previous = CurrentEngine();
    g_CurrentEngine.store(static_cast<int>(GrainEngineAvailable(engine) ? engine : BestGrainEngine()),
                          std::memory_order_relaxed);
    return previous;
}

GrainLanePlan::GrainLanePlan(std::uint64_t stride)
    : engine(CurrentEngine()),
      pixelsPerStep(2 * LanesPerVector(engine)),
      pixel(GrainJump::Ahead(stride)),
      firstDraw(GrainJump::Ahead(1)),
      step(GrainJump::Ahead(std::uint64_t(pixelsPerStep) * stride)),
      laneStart() {
    // Piece k (eight lanes) of the first vector draws for pixels
    // 16k..16k+7, of the second vector for 16k+8..16k+15.
    const int lanes = LanesPerVector(engine);
    for (int lane = 0; lane < lanes && engine != GrainEngine::Portable; ++lane) {
        const int pixelOfFirst = 16 * (lane / 8) + lane % 8;
        for (int vector = 0; vector < 2; ++vector) {
            const std::uint64_t pixelIndex = std::uint64_t(pixelOfFirst + 8 * vector);
            SetHalves(laneStart[vector], lane, GrainJump::Ahead(pixelIndex * stride + 1));
        }
    }
}

void WriteGrainRun(std::uint8_t* out, int count, const std::uint8_t* table, std::uint8_t constant, GrainWrite mode,
                   const GrainLanePlan& plan, std::uint32_t state) {
    if (count <= 0) return;
    switch (plan.engine) {
#if defined(KESTRAVA_GRAIN_X86)
        case GrainEngine::Sse2: return WriteGrainRunSse2(out, count, table, constant, mode, plan, state);
        case GrainEngine::Avx2: return WriteGrainRunAvx2(out, count, table, constant, mode, plan, state);
        case GrainEngine::Avx512: return WriteGrainRunAvx512(out, count, table, constant, mode, plan, state);
#endif
        default: break;
    }
    const bool add = mode == GrainWrite::Add;
    if (table) {
        add ? RunPortable<true, true>(out, count, table, constant, plan, state)
            : RunPortable<true, false>(out, count, table, constant, plan, state);
    } else {
        add ? RunPortable<false, true>(out, count, table, constant, plan, state)
            : RunPortable<false, false>(out, count, table, constant, plan, state);
    }
}

void WriteTwoGrainRun(std::uint8_t* out, int count, std::uint8_t constant, const GrainLanePlan& plan,
                      std::uint32_t state1, std::uint32_t state2) {
    if (count <= 0) return;
    switch (plan.engine) {
#if defined(KESTRAVA_GRAIN_X86)
        case GrainEngine::Sse2: return WriteTwoGrainRunSse2(out, count, constant, plan, state1, state2);
        case GrainEngine::Avx2: return WriteTwoGrainRunAvx2(out, count, constant, plan, state1, state2);
        case GrainEngine::Avx512: return WriteTwoGrainRunAvx512(out, count, constant, plan, state1, state2);
#endif
        default: break;
    }
    std::uint32_t s1 = plan.firstDraw.Apply(state1);
    std::uint32_t s2 = plan.firstDraw.Apply(state2);
    for (int i = 0; i < count; ++i, s1 = plan.pixel.Apply(s1), s2 = plan.pixel.Apply(s2)) {
        out[i] = static_cast<std::uint8_t>(constant + Quotient(s1) + Quotient(s2));
    }
}
