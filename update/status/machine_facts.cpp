/*
 * Holds StatusReport's copying and freeing, and two tests on facts already read: service disabled,
 * Home edition.
 */
#include "update/status/machine_facts.h"

namespace kestrava {

StatusReport::StatusReport() = default;
StatusReport::StatusReport(const StatusReport& other) = default;
StatusReport::StatusReport(StatusReport&& other) noexcept = default;
StatusReport& StatusReport::operator=(const StatusReport& other) = default;
StatusReport& StatusReport::operator=(StatusReport&& other) noexcept = default;
StatusReport::~StatusReport() = default;

bool ServiceDisabled(const ServiceFacts& service) {
    // A start type that was not read compares unequal, so unknown counts as not disabled.
    return service.presence == ServicePresence::Present && service.startType == kServiceDisabledStart;
}

bool IsHomeEdition(const std::string& editionId) {
    const auto startsWith = [&editionId](const char* prefix) {
        std::size_t i = 0;
        for (; prefix[i] != '\0'; ++i) {
            // Setting bit 0x20 folds case, 'C' (0x43) to 'c' (0x63); an empty ID matches neither
            // prefix.
            if (i >= editionId.size() || (editionId[i] | 0x20) != (prefix[i] | 0x20)) {
                return false;
            }
        }
        return true;
    };
    return startsWith("core") || startsWith("home");
}

}  // namespace kestrava
