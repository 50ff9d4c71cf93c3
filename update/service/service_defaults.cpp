/*
 * Picks the update service's default start setting by Windows version, and tells disabled start
 * types from the rest.
 */
#include "update/service/service_defaults.h"

#include "common/fact_text.h"

namespace kestrava {

bool IsServiceStartTypeEnabled(std::uint32_t dwStartType) {
    return dwStartType != kServiceDisabledStart;
}

ServiceStartConfig DefaultUpdateServiceStart(std::uint32_t dwMajorVersion, std::uint32_t dwMinorVersion) {
    // The minor number counts only under major 6: 6.1 gives false, 6.2 and 10.0 give true.
    const bool windows8OrLater = dwMajorVersion > 6 || (dwMajorVersion == 6 && dwMinorVersion >= 2);
    if (windows8OrLater) {
        return {kServiceDemandStart, false};
    }
    return {kServiceAutoStart, true};
}

}  // namespace kestrava
