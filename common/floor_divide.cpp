#include "common/floor_divide.h"

namespace kestrava {

namespace {

// Long division by bytes: the running remainder stays below the divisor,
// so shifted by 8 bits it still fits in 32.
std::uint64_t DivideByBytes(std::uint64_t value, std::uint32_t divisor, std::uint32_t& remainder) {
    std::uint64_t quotient = 0;
    std::uint32_t rest = 0;
    for (int shift = 56; shift >= 0; shift -= 8) {
        rest = rest << 8 | static_cast<std::uint32_t>(value >> shift & 0xFF);
        quotient = quotient << 8 | rest / divisor;
        rest %= divisor;
    }
    remainder = rest;
    return quotient;
}

}  // namespace

FloorQuotient FloorDivide(std::int64_t value, std::uint32_t divisor) {
    FloorQuotient result;
    if (value >= 0) {
        result.quotient = static_cast<std::int64_t>(DivideByBytes(static_cast<std::uint64_t>(value), divisor, result.remainder));
        return result;
    }
    // For value < 0, with n = -value - 1 (~value, never overflowing):
    // floor(value / d) = -(n / d) - 1, and the remainder is d - 1 - n % d.
    std::uint32_t rest = 0;
    const std::uint64_t quotient = DivideByBytes(~static_cast<std::uint64_t>(value), divisor, rest);
    result.quotient = -static_cast<std::int64_t>(quotient) - 1;
    result.remainder = divisor - 1 - rest;
    return result;
}

}  // namespace kestrava
