// The Windows Update service's name. Portable: no Windows header.
#pragma once

namespace kestrava {

inline constexpr char kUpdateServiceName[] = "wuauserv";

}  // namespace kestrava
