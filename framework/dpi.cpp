#include "framework/dpi.h"

#include <windows.h>

namespace kestrava {

namespace {

int ReadScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) {
        return kDesignDpi;
    }
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int SystemDpi() {
    // A function-local static: initialised once, thread-safe.
    static const int dpi = ReadScreenDpi();
    return dpi;
}

}  // namespace kestrava
