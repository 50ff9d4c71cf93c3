// Windows' own start configuration of the Windows Update service, by
// Windows version: what "back to the defaults" sets. Portable: no Windows
// header.
#pragma once

#include <cstdint>

namespace kestrava {

struct ServiceStartConfig {
    std::uint32_t dwStartType;  // SERVICE_AUTO_START or SERVICE_DEMAND_START
    bool bDelayedAutoStart;     // only meaningful with SERVICE_AUTO_START
};

// Automatic with delayed start on Windows Vista and 7 (6.0, 6.1), manual
// start from Windows 8 (6.2) on.
ServiceStartConfig DefaultUpdateServiceStart(std::uint32_t dwMajorVersion, std::uint32_t dwMinorVersion);

}  // namespace kestrava
