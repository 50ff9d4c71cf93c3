/*
 * Checks the generator that gives a thread its grain: a new thread starts at state one, threads do
 * not disturb one another, and a second paint continues the sequence. Fresh threads serve as a
 * known starting point, since the state of the test's own thread depends on what ran before.
 * Results come back through captured locals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "shade/shade_patterns.h"
#include "shade_test_support.h"

namespace {

// Runs work on a thread of its own, whose grain sequence starts afresh.
template <typename Work>
void OnFreshThread(Work work) {
    std::thread thread(work);
    // Joining before the return lets work fill the caller's locals by reference, as the caller
    // reads them only once the thread has ended.
    thread.join();
}

TEST(GrainGenerator, FreshThreadStartsTheSequenceAtStateOne) {
    // The classic sequence of this generator from state 1.
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    ThreadGrainGenerator().Draw();  // this thread's progress must not leak into another
    const GrainGenerator mainBefore = ThreadGrainGenerator();

    std::vector<int> drawn;
    OnFreshThread([&] {
        for (std::size_t i = 0; i < expected.size(); ++i) drawn.push_back(ThreadGrainGenerator().Draw());
    });
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(ThreadGrainGenerator() == mainBefore) << "another thread's draws leave this thread's state alone";
}

TEST(GrainGenerator, GrainIsCentredAndReachesEightOnlyFromTheTopSixteenDraws) {
    // The cases fit draw / 2047 - 8: 16376 / 2047 is 8 and gives 0, and 32752 / 2047 is 16 and
    // gives 8.
    const int cases[][2] = {{0, -8},     {2046, -8}, {2047, -7},  {16375, -1}, {16376, 0},
                            {32751, 7},  {32752, 8}, {32767, 8}};
    for (const auto& c : cases) EXPECT_EQ(GrainGenerator::GrainFromDraw(c[0]), c[1]) << "draw " << c[0];
}

TEST(GrainGenerator, FreshThreadsPaintIdenticalBackgroundsWhileOneThreadNeverRepeats) {
    for (int kind : {SHADE_DIAGONAL, SHADE_BEVEL, SHADE_HAIRLINES}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        std::vector<std::uint8_t> first, second;
        auto paintTwice = [kind](std::vector<std::uint8_t>& out) {
            CPaletteBitmap bitmap;
            FillShadeBackground(bitmap, kind, 37, 23, shade_test::GreyScheme());
            out = shade_test::Picture(bitmap);
            FillShadeBackground(bitmap, kind, 37, 23, shade_test::GreyScheme());
            const std::vector<std::uint8_t> again = shade_test::Picture(bitmap);
            out.insert(out.end(), again.begin(), again.end());
        };
        OnFreshThread([&] { paintTwice(first); });
        OnFreshThread([&] { paintTwice(second); });
        EXPECT_EQ(first, second);
        // Both paints lie end to end in one vector; headers and palettes agree, so a difference
        // between the halves comes from the pixels.
        const std::size_t half = first.size() / 2;
        EXPECT_NE(std::memcmp(first.data(), first.data() + half, half), 0) << "the second paint has new grain";
    }
}

}  // namespace
