/*
 * Resamples in two passes, one axis at a time. SpansOf works out, once per axis, which old pixels
 * each new pixel covers and with what shares. The first pass applies the column spans to every old
 * row and keeps the sums as doubles; the second applies the row spans to those sums. Only then
 * does Join round and repack, so each channel is rounded once.
 */
#include "shade/picture_resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace kestrava {

namespace {

// The old pixels one new pixel covers along an axis, with their shares.
struct Span {
    int first = 0;
    std::vector<double> shares;
};

// The shares of one span add up to 1, apart from floating-point error. From 3 to 2 the step is
// 1.5: new pixel 0 takes 2/3 of old 0 and 1/3 of old 1, new pixel 1 takes 1/3 of old 1 and 2/3 of
// old 2.
std::vector<Span> SpansOf(int from, int to) {
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(std::floor(begin));
        // The ceiling less one leaves out an old pixel that merely starts where the span ends. The
        // limit of from - 1 matters when rounding puts the last end slightly above from, which
        // would otherwise index past the row.
        const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
        for (int k = span.first; k <= last; ++k) {
            const double covered = std::min(end, k + 1.0) - std::max(begin, static_cast<double>(k));
            span.shares.push_back(covered / step);
        }
    }
    return spans;
}

using Channels = std::array<double, 4>;

Channels Split(std::uint32_t pixel) {
    return {static_cast<double>(pixel & 0xFF), static_cast<double>((pixel >> 8) & 0xFF),
            static_cast<double>((pixel >> 16) & 0xFF), static_cast<double>(pixel >> 24)};
}

// Clamping comes before the shift because a sum may drift just outside 0-255, and a 256 would
// spill into the next channel's bits.
std::uint32_t Join(const Channels& channels) {
    std::uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) {
        const long value = std::lround(std::clamp(channels[static_cast<std::size_t>(c)], 0.0, 255.0));
        pixel |= static_cast<std::uint32_t>(value) << (8 * c);
    }
    return pixel;
}

}  // namespace

std::vector<std::uint32_t> ResampleByArea(const std::vector<std::uint32_t>& pixels, int width, int height,
                                          int newWidth, int newHeight) {
    // SpansOf divides by the new size, and the loops index without checks, so both rely on this
    // test.
    if (width < 1 || height < 1 || newWidth < 1 || newHeight < 1 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    const std::vector<Span> across = SpansOf(width, newWidth);
    const std::vector<Span> down = SpansOf(height, newHeight);

    // Rows first: every old row at the new width.
    std::vector<Channels> rows(static_cast<std::size_t>(newWidth) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = &pixels[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < newWidth; ++x) {
            const Span& span = across[static_cast<std::size_t>(x)];
            Channels sum{};
            for (std::size_t k = 0; k < span.shares.size(); ++k) {
                const Channels old = Split(row[span.first + static_cast<int>(k)]);
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += old[c] * span.shares[k];
                }
            }
            rows[static_cast<std::size_t>(y) * newWidth + x] = sum;
        }
    }
    // Then the columns.
    std::vector<std::uint32_t> result(static_cast<std::size_t>(newWidth) * newHeight);
    for (int y = 0; y < newHeight; ++y) {
        const Span& span = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < newWidth; ++x) {
            Channels sum{};
            for (std::size_t k = 0; k < span.shares.size(); ++k) {
                const Channels& old = rows[static_cast<std::size_t>(span.first + static_cast<int>(k)) * newWidth + x];
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += old[c] * span.shares[k];
                }
            }
            result[static_cast<std::size_t>(y) * newWidth + x] = Join(sum);
        }
    }
    return result;
}

}  // namespace kestrava
