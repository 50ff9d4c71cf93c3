// Lengths the program draws itself are designed for 96 DPI; on a screen of
// another DPI they are scaled by its ratio, rounded as MulDiv rounds (half
// away from zero), so that 96 DPI gives every length back unchanged.
#pragma once

namespace kestrava {

inline constexpr int kDesignDpi = 96;

constexpr int ScaleLength(int length, int dpi) {
    const long long product = static_cast<long long>(length) * dpi;
    const long long half = kDesignDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

}  // namespace kestrava
