// Floor division of a 64-bit number by a divisor below 2^24, in 32-bit
// steps. On 32-bit x86 a 64-bit division is a call into the compiler's
// helper library (__divdi3, __moddi3, __divmoddi4, about 1.5 KB together);
// the time conversions (seconds to days, days to 400-year eras, FILETIME
// ticks to seconds) need nothing wider than this. Portable: no Windows
// header.
#pragma once

#include <cstdint>

namespace kestrava {

// The largest divisor FloorDivide takes.
inline constexpr std::uint32_t kMaxFloorDivisor = (1u << 24) - 1;

struct FloorQuotient {
    std::int64_t quotient = 0;    // rounded towards negative infinity
    std::uint32_t remainder = 0;  // value - quotient * divisor, from 0 to divisor - 1
};

// value / divisor, for 0 < divisor <= kMaxFloorDivisor.
FloorQuotient FloorDivide(std::int64_t value, std::uint32_t divisor);

}  // namespace kestrava
