#include "update/guard/guard_facts.h"

#include "common/civil_time.h"

namespace kestrava {

std::string GuardTimeText(std::uint64_t fileTime) {
    // Whole seconds since 1601 (any FILETIME fits), then since 1970.
    const std::int64_t secondsSince1601 = static_cast<std::int64_t>(fileTime / kFileTimeTicksPerSecond);
    return CivilTimeText(secondsSince1601 - kUnixEpochAsFileTime / kFileTimeTicksPerSecond, ' ', true) + " UTC";
}

}  // namespace kestrava
