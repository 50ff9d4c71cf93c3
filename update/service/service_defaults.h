// The Windows Update service's start types as values: which count as
// enabled, and Windows' own start configuration by Windows version (what
// "back to the defaults" sets). Portable: no Windows header.
#pragma once

#include <cstdint>

namespace kestrava {

// Any start type but SERVICE_DISABLED (4) counts as enabled, including
// on-demand start.
bool IsServiceStartTypeEnabled(std::uint32_t dwStartType);

struct ServiceStartConfig {
    std::uint32_t dwStartType;  // SERVICE_AUTO_START or SERVICE_DEMAND_START
    bool bDelayedAutoStart;     // only meaningful with SERVICE_AUTO_START
};

// Automatic with delayed start on Windows Vista and 7 (6.0, 6.1), manual
// start from Windows 8 (6.2) on.
ServiceStartConfig DefaultUpdateServiceStart(std::uint32_t dwMajorVersion, std::uint32_t dwMinorVersion);

}  // namespace kestrava
