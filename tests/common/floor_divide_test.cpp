// Floor division in 32-bit steps, against the compiler's own 64-bit
// division over the whole range the time conversions use and its edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/floor_divide.h"

namespace kestrava {
namespace {

// C++ division truncates towards zero, so a negative remainder means the quotient is one above the
// floor: -1 by 7 gives 0 remainder -1, corrected to -1 remainder 6.
FloorQuotient Reference(std::int64_t value, std::uint32_t divisor) {
    const std::int64_t d = divisor;
    std::int64_t quotient = value / d;
    std::int64_t remainder = value % d;
    if (remainder < 0) {
        quotient -= 1;
        remainder += d;
    }
    FloorQuotient result;
    result.quotient = quotient;
    // The cast loses nothing: the remainder is now from 0 to d - 1, and d came from 32 bits.
    result.remainder = static_cast<std::uint32_t>(remainder);
    return result;
}

TEST(FloorDivide, AgreesWithWideDivisionAcrossTheRange) {
    const std::uint32_t divisors[] = {1, 7, 256, 400, 86400, 146097, 10000000, kMaxFloorDivisor};
    const std::int64_t values[] = {
        0, 1, -1, 86399, 86400, -86400, -86401, 4'294'967'295, -4'294'967'296, 1'796'267'640,
        13'423'456'789'000'000, -13'423'456'789'000'000,
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::min() + 1};
    for (const std::uint32_t divisor : divisors) {
        for (const std::int64_t value : values) {
            // The neighbours put both sides of a multiple to the test: 86400 is tried as 86398 to
            // 86402.
            for (std::int64_t step = -2; step <= 2; ++step) {
                // Signed overflow is undefined, so a step that would leave the 64-bit range is
                // dropped and the value itself tested again: the maximum with step 1 stays the
                // maximum.
                const std::int64_t v = (step > 0 && value > std::numeric_limits<std::int64_t>::max() - step) ||
                                               (step < 0 && value < std::numeric_limits<std::int64_t>::min() - step)
                                           ? value
                                           : value + step;
                const FloorQuotient expected = Reference(v, divisor);
                const FloorQuotient got = FloorDivide(v, divisor);
                EXPECT_EQ(got.quotient, expected.quotient) << v << " / " << divisor;
                EXPECT_EQ(got.remainder, expected.remainder) << v << " % " << divisor;
            }
        }
    }
}

}  // namespace
}  // namespace kestrava
