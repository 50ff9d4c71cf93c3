#include "framework/dpi.h"

#include <windows.h>

namespace kestrava {

namespace {

// Read once under InitOnce rather than by a guarded local static, whose
// guard would link the exception runtime into the lean release.
INIT_ONCE g_dpiOnce = INIT_ONCE_STATIC_INIT;
int g_dpi = kDesignDpi;

BOOL CALLBACK ReadScreenDpi(PINIT_ONCE, PVOID, PVOID*) {
    if (const HDC screen = ::GetDC(nullptr)) {
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        if (dpi > 0) {
            g_dpi = dpi;
        }
    }
    return TRUE;
}

}  // namespace

int SystemDpi() {
    ::InitOnceExecuteOnce(&g_dpiOnce, ReadScreenDpi, nullptr, nullptr);
    return g_dpi;
}

}  // namespace kestrava
