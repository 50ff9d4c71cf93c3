// The screen's DPI as the system gives it to a DPI-aware program: fixed for
// the process's whole life, so it is read once.
#pragma once

#include "common/dpi_scale.h"

namespace kestrava {

// LOGPIXELSY of the screen, read at the first call; 96 if it cannot be read.
int SystemDpi();

// A length given for 96 DPI, at the screen's DPI.
inline int ScaleToSystemDpi(int length) { return ScaleLength(length, SystemDpi()); }

}  // namespace kestrava
