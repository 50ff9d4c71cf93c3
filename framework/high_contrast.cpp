/*
 * Answers from the test override while one is set; otherwise it queries the system on each call,
 * so nothing cached can go stale.
 */
#include "framework/high_contrast.h"

#include <windows.h>

namespace kestrava {
namespace {

int g_testState = -1;

}  // namespace

bool IsHighContrast() {
    if (g_testState >= 0) {
        return g_testState != 0;
    }
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    // A failed query counts as high contrast off.
    if (!::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) {
        return false;
    }
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void SetHighContrastForTesting(int state) {
    g_testState = state;
}

}  // namespace kestrava
