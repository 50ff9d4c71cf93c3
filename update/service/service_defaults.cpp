#include "update/service/service_defaults.h"

#include "update/status/machine_facts.h"

namespace kestrava {

ServiceStartConfig DefaultUpdateServiceStart(std::uint32_t dwMajorVersion, std::uint32_t dwMinorVersion) {
    const bool windows8OrLater = dwMajorVersion > 6 || (dwMajorVersion == 6 && dwMinorVersion >= 2);
    if (windows8OrLater) {
        return {kServiceDemandStart, false};
    }
    return {kServiceAutoStart, true};
}

}  // namespace kestrava
