// The program's own version: compared with the published one by the version
// check and shown in the About box.
#pragma once

#include "kestrava_version.h"  // generated from the project version

namespace kestrava {

inline constexpr char CURRENT_VERSION[] = KESTRAVA_VERSION;

}  // namespace kestrava
