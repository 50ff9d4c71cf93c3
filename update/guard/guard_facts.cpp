/*
 * Turns a FILETIME into readable UTC text by way of Unix seconds.
 */
#include "update/guard/guard_facts.h"

#include "common/civil_time.h"

namespace kestrava {

std::string GuardTimeText(std::uint64_t fileTime) {
    return CivilTimeText(UnixSecondsFromFileTime(fileTime), ' ', true) + " UTC";
}

}  // namespace kestrava
