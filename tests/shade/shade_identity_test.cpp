// The patterns draw their grain in parallel lanes opened by jumps; what they
// produce must be exactly what the serial chain gives: the same bytes, and
// the calling thread's generator left where the serial chain leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "shade/grain_runs.h"
#include "shade/shade_patterns.h"
#include "shade_serial_reference.h"
#include "shade_test_support.h"

namespace {

using shade_test::GreyScheme;
using shade_test::Picture;
using shade_test::SerialFillShadeBackground;

TEST(GrainJump, AheadEqualsSteppingTheChain) {
    const std::uint64_t counts[] = {0, 1, 2, 3, 7, 15, 16, 17, 255, 256, 1000, 65535, 65536, 65537, 1'000'003};
    for (const std::uint32_t start : {1u, 0u, 0xFFFFFFFFu, 0x8000FFFFu, 123456789u}) {
        GrainGenerator chain(start);
        std::uint64_t stepped = 0;
        for (const std::uint64_t k : counts) {
            for (; stepped < k; ++stepped) chain.Draw();
            EXPECT_EQ(GrainJump::Ahead(k).Apply(start), chain.State()) << "start " << start << ", " << k << " draws";
            GrainGenerator skipped(start);
            skipped.Skip(k);
            EXPECT_TRUE(skipped == chain) << "start " << start << ", " << k << " draws";
        }
    }
    // Jumps compose, and the chain's period is 2^32 (a full-period generator).
    EXPECT_EQ(GrainJump::Ahead(1000).Then(GrainJump::Ahead(24)).Apply(77u), GrainJump::Ahead(1024).Apply(77u));
    EXPECT_EQ(GrainJump::Ahead(std::uint64_t{1} << 32).multiplier, 1u);
    EXPECT_EQ(GrainJump::Ahead(std::uint64_t{1} << 32).increment, 0u);
    EXPECT_NE(GrainJump::Ahead(std::uint64_t{1} << 31).Apply(5u), 5u);
}

// Paints with the program's patterns on this thread and with the serial
// reference from the same grain state; both must agree in every byte and in
// the state they leave.
::testing::AssertionResult SameAsSerial(int kind, int w, int h) {
    GrainGenerator serial = ThreadGrainGenerator();
    CPaletteBitmap expected, actual;
    SerialFillShadeBackground(expected, kind, w, h, GreyScheme(), serial);
    FillShadeBackground(actual, kind, w, h, GreyScheme());
    if (expected.IsValid() != actual.IsValid()) return ::testing::AssertionFailure() << "validity differs";
    if (actual.IsValid() && Picture(expected) != Picture(actual)) {
        const std::vector<std::uint8_t> e = Picture(expected), a = Picture(actual);
        std::size_t first = 0;
        while (first < e.size() && first < a.size() && e[first] == a[first]) ++first;
        return ::testing::AssertionFailure() << "bytes differ from picture byte " << first << " of " << e.size();
    }
    if (ThreadGrainGenerator() != serial) {
        return ::testing::AssertionFailure() << "grain state " << ThreadGrainGenerator().State() << ", serial "
                                             << serial.State();
    }
    return ::testing::AssertionSuccess();
}

const int kKinds[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Runs check once with each engine this machine has, the widest last (the
// portable one, which x86 builds never choose, only where asked).
template <typename Check>
void ForEachEngine(Check check, bool withPortable = true) {
    for (GrainEngine engine : {GrainEngine::Portable, GrainEngine::Sse2, GrainEngine::Avx2, GrainEngine::Avx512}) {
        if (!GrainEngineAvailable(engine) || (engine == GrainEngine::Portable && !withPortable)) continue;
        SCOPED_TRACE(GrainEngineName(engine));
        const GrainEngine previous = SetGrainEngine(engine);
        check();
        SetGrainEngine(previous);
    }
}

TEST(GrainEngines, TheWidestIsChosenAndSse2IsTheFloorOnX86) {
    EXPECT_TRUE(GrainEngineAvailable(BestGrainEngine()));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(GrainEngineAvailable(GrainEngine::Sse2));
    EXPECT_NE(BestGrainEngine(), GrainEngine::Portable);
    // The program reads CPUID and XCR0 itself; the compiler's own model of
    // the processor and the system must come to the same choice.
    __builtin_cpu_init();
    const GrainEngine expected = __builtin_cpu_supports("avx512bw") ? GrainEngine::Avx512
                                 : __builtin_cpu_supports("avx2")   ? GrainEngine::Avx2
                                                                    : GrainEngine::Sse2;
    EXPECT_STREQ(GrainEngineName(BestGrainEngine()), GrainEngineName(expected));
#endif
    std::printf("grain engines here: best %s\n", GrainEngineName(BestGrainEngine()));
}

TEST(ShadeIdentity, EveryKindAtEverySizeGivesTheSerialBytesAndState) {
    // Empty, single pixels, widths around the sixteen lanes and not a
    // multiple of them, kind 7 with and without strips, rows longer than a
    // 16-bit index and columns taller than one.
    const int sizes[][2] = {{0, 0},   {0, 5},    {5, 0},   {1, 1},     {1, 7},   {7, 1},   {2, 2},
                            {3, 2},   {5, 9},    {6, 9},   {15, 3},    {16, 3},  {17, 5},  {31, 4},
                            {32, 2},  {33, 7},   {47, 13}, {100, 3},   {97, 66}, {400, 300},
                            {515, 353}, {40000, 2}, {2, 40000}, {33000, 1}};
    ForEachEngine([&] {
        for (int kind : kKinds) {
            for (const auto& size : sizes) {
                EXPECT_TRUE(SameAsSerial(kind, size[0], size[1]))
                    << "kind " << kind << ", " << size[0] << " x " << size[1];
            }
        }
    });
}

TEST(ShadeIdentity, EveryKindOnAFourKScreen) {
    ForEachEngine([] {
        for (int kind : kKinds) EXPECT_TRUE(SameAsSerial(kind, 3840, 2160)) << "kind " << kind;
    }, /*withPortable=*/false);
}

TEST(ShadeIdentity, ASecondCallContinuesTheSequence) {
    ForEachEngine([] {
    for (int kind : kKinds) {
        GrainGenerator serial = ThreadGrainGenerator();
        CPaletteBitmap expected1, expected2, actual1, actual2;
        SerialFillShadeBackground(expected1, kind, 61, 19, GreyScheme(), serial);
        SerialFillShadeBackground(expected2, kind, 61, 19, GreyScheme(), serial);
        FillShadeBackground(actual1, kind, 61, 19, GreyScheme());
        FillShadeBackground(actual2, kind, 61, 19, GreyScheme());
        EXPECT_EQ(Picture(actual1), Picture(expected1)) << "kind " << kind;
        EXPECT_EQ(Picture(actual2), Picture(expected2)) << "kind " << kind;
        EXPECT_NE(Picture(actual1), Picture(actual2)) << "kind " << kind;
        EXPECT_TRUE(ThreadGrainGenerator() == serial) << "kind " << kind;
    }
    });
}

TEST(ShadeIdentity, ThreadsPaintingAtOnceEachFollowTheirOwnSequence) {
    // What a fresh thread paints in three calls, computed serially from state 1.
    struct Paint {
        int kind, w, h;
    };
    const Paint paints[] = {{SHADE_BEVEL, 515, 353}, {SHADE_DIAGONAL, 123, 45}, {SHADE_HAIRLINES, 200, 100}};
    std::vector<std::vector<std::uint8_t>> expected;
    GrainGenerator serial(1);
    for (const Paint& p : paints) {
        CPaletteBitmap bitmap;
        SerialFillShadeBackground(bitmap, p.kind, p.w, p.h, GreyScheme(), serial);
        expected.push_back(Picture(bitmap));
    }

    const GrainGenerator mainBefore = ThreadGrainGenerator();
    std::vector<std::vector<std::uint8_t>> results[2];
    std::uint32_t endStates[2] = {};
    auto paintAll = [&](int t) {
        for (const Paint& p : paints) {
            CPaletteBitmap bitmap;
            FillShadeBackground(bitmap, p.kind, p.w, p.h, GreyScheme());
            results[t].push_back(Picture(bitmap));
        }
        endStates[t] = ThreadGrainGenerator().State();
    };
    std::thread first(paintAll, 0), second(paintAll, 1);
    first.join();
    second.join();
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(results[t], expected) << "thread " << t;
        EXPECT_EQ(endStates[t], serial.State()) << "thread " << t;
    }
    EXPECT_TRUE(ThreadGrainGenerator() == mainBefore);
}

TEST(ShadeIdentity, LookSetHasTheSerialReliefAndState) {
    const int sizes[][2] = {{164, 42}, {75, 23}, {1, 1}, {0, 0}, {17, 3}};
    ForEachEngine([&] {
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        GrainGenerator serial = ThreadGrainGenerator();
        CPaletteBitmap relief;
        ASSERT_TRUE(relief.Create(size[0], size[1], 8));
        shade_test::SerialFillShadePixels(relief, SHADE_DIAGONAL, serial);
        ShadeLooks looks;
        BuildShadeLooks(looks, size[0], size[1], 4, GreyScheme());
        const std::vector<std::uint8_t> reliefPicture = Picture(relief);
        const std::vector<std::uint8_t> reliefPixels(reliefPicture.begin() + 40 + 1024, reliefPicture.end());
        for (const CPaletteBitmap* look : {&looks.normal, &looks.pressed, &looks.disabled, &looks.hover}) {
            const std::vector<std::uint8_t> picture = Picture(*look);
            EXPECT_EQ(std::vector<std::uint8_t>(picture.begin() + 40 + 1024, picture.end()), reliefPixels);
        }
        EXPECT_TRUE(ThreadGrainGenerator() == serial);
    }
    });
}

}  // namespace
