/*
 * Judges pictures of the screen by their pixels and works out the screen rectangles to look at.
 * LooksShaded and CellBrightness take an area in screen coordinates, cut it down to what the
 * picture covers, and subtract the picture's top left corner before they read a pixel; both use
 * the same brightness measure. The checks look at a picture already taken, so a caller that wants
 * a fresh paint calls PaintNow before it captures.
 */
#include "tests/e2e/window_checks.h"

#include <algorithm>
#include <vector>

#include "tests/e2e/remote_window.h"

namespace kestrava::e2e {

namespace {

// The weights add up to 1000, so the result stays within 0 to 255: pure green, 0x00FF00, gives 255
// * 587 / 1000 = 149. Red sits in the high byte here, while a COLORREF holds it in the low one.
int Brightness(std::uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    return (red * 299 + green * 587 + blue * 114) / 1000;
}

// Without an overlap the result is an empty rectangle, over which the pixel loops run zero times.
RECT Clipped(const PixelImage& picture, const RECT& area) {
    const RECT whole = picture.ScreenArea();
    RECT clipped{};
    ::IntersectRect(&clipped, &whole, &area);
    return clipped;
}

}  // namespace

RECT ClientAreaOnScreen(HWND hwnd) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    return ClientRectOnScreen(hwnd, client);
}

// A RECT is laid out as two POINTs, so one call maps both corners. The parameter is a copy, which
// leaves the caller's rectangle alone.
RECT ClientRectOnScreen(HWND hwnd, RECT clientRect) {
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&clientRect), 2);
    return clientRect;
}

::testing::AssertionResult HasText(const PixelImage& picture, HWND control) {
    const double share = picture.ShareOfContrastingPixels(ScreenRectOf(control), 64);
    if (share > 0.02 && share < 0.5) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no text on control " << ::GetDlgCtrlID(control) << ": " << share * 100
                                         << "% of its pixels stand out from its background";
}

::testing::AssertionResult LooksShaded(const PixelImage& picture, const RECT& screenArea) {
    const RECT area = Clipped(picture, screenArea);
    const RECT whole = picture.ScreenArea();
    // Past this check at least one pixel is counted, so the mean below never divides by zero.
    if (::IsRectEmpty(&area)) {
        return ::testing::AssertionFailure() << "the area is not in the picture";
    }
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // The grain may reach a little past the ends of the ramp.
    constexpr int kSlack = 12;
    long long brightnessSum = 0;
    long pixels = 0;
    long outOfRamp = 0;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            const std::uint32_t pixel = picture.At(x - whole.left, y - whole.top);
            brightnessSum += Brightness(pixel);
            ++pixels;
            const int channels[3][3] = {
                {static_cast<int>((pixel >> 16) & 0xFF), GetRValue(shadow), GetRValue(highlight)},
                {static_cast<int>((pixel >> 8) & 0xFF), GetGValue(shadow), GetGValue(highlight)},
                {static_cast<int>(pixel & 0xFF), GetBValue(shadow), GetBValue(highlight)},
            };
            for (const auto& channel : channels) {
                // The system colours may have either end brighter, hence min and max. A channel
                // running from 128 to 255 accepts 116 to 267.
                const int low = std::min(channel[1], channel[2]) - kSlack;
                const int high = std::max(channel[1], channel[2]) + kSlack;
                if (channel[0] < low || channel[0] > high) {
                    ++outOfRamp;
                    // A pixel counts once, however many of its channels are off.
                    break;
                }
            }
        }
    }
    const double meanBrightness = static_cast<double>(brightnessSum) / static_cast<double>(pixels);
    const std::size_t shades = picture.DistinctColours(area);
    // The three findings gather in one message, so a failing picture reports all that is wrong
    // with it.
    auto failure = ::testing::AssertionFailure();
    bool failed = false;
    if (meanBrightness < 96) {
        failure << "dark background (mean brightness " << meanBrightness << "); ";
        failed = true;
    }
    if (shades < 8) {
        failure << "no grain (" << shades << " colours); ";
        failed = true;
    }
    // Integer division: 250 pixels allow 2 strays, and an area under 100 pixels allows none.
    if (outOfRamp > pixels / 100) {
        failure << outOfRamp << " of " << pixels << " pixels outside the shade ramp of the button colours; ";
        failed = true;
    }
    return failed ? failure : ::testing::AssertionSuccess();
}

// Cells come row by row from the top left, so two pictures covering the same area can be compared
// index by index. Only whole cells count: with a cell size of 8, a width of 20 gives two cells and
// leaves out the last 4 pixels. The size must be above zero, or the loops would not advance.
std::vector<double> CellBrightness(const PixelImage& picture, const RECT& screenArea, int cellSize) {
    const RECT area = Clipped(picture, screenArea);
    const RECT whole = picture.ScreenArea();
    std::vector<double> cells;
    for (LONG top = area.top; top + cellSize <= area.bottom; top += cellSize) {
        for (LONG left = area.left; left + cellSize <= area.right; left += cellSize) {
            long sum = 0;
            for (LONG y = top; y < top + cellSize; ++y) {
                for (LONG x = left; x < left + cellSize; ++x) {
                    sum += Brightness(picture.At(x - whole.left, y - whole.top));
                }
            }
            cells.push_back(static_cast<double>(sum) / (cellSize * cellSize));
        }
    }
    return cells;
}

bool PaintNow(HWND hwnd) {
    // WM_PAINT sent, not left to the queue: the paint has run when the
    // answer comes back, and no two paints merge into one.
    return ::InvalidateRect(hwnd, nullptr, FALSE) && SendBounded(hwnd, WM_PAINT).has_value();
}

}  // namespace kestrava::e2e
