// The program's own version: compared with the published one by the version
// check and shown in the About box.
#pragma once

namespace kestrava {

inline constexpr char CURRENT_VERSION[] = "3.0";

}  // namespace kestrava
