// Lengths given for 96 DPI at the screen's DPI, rounded as MulDiv rounds.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "common/dpi_scale.h"

namespace {

TEST(DpiScale, ScalesByTheRatioAndRoundsHalvesAwayFromZero) {
    const struct {
        int length, dpi, expected;
    } kCases[] = {
        {4, 96, 4},     {300, 96, 300},  {12, 120, 15},  {2, 120, 3},   // 2.5
        {1, 120, 1},    {1, 144, 2},     {4, 144, 6},    {26, 144, 39}, {300, 144, 450},
        {26, 168, 46},  // 45.5
        {12, 192, 24},  {30, 192, 60},   {0, 192, 0},    {-1, 144, -2}, {-12, 120, -15},
        {5, 72, 4},     // 3.75
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(kestrava::ScaleLength(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi << " DPI";
    }
}

#ifdef _WIN32
// The system's own rounding, over every length the program draws and the
// usual screen settings.
TEST(DpiScale, AgreesWithMulDiv) {
    for (const int dpi : {96, 120, 144, 168, 192, 240, 288}) {
        for (int length = -40; length <= 400; ++length) {
            ASSERT_EQ(kestrava::ScaleLength(length, dpi), ::MulDiv(length, dpi, 96)) << length << " at " << dpi;
        }
    }
}
#endif

}  // namespace
