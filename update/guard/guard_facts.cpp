#include "update/guard/guard_facts.h"

#include <cstdio>

namespace kestrava {

std::string GuardTimeText(std::uint64_t fileTime) {
    const std::uint64_t seconds = fileTime / kFileTimePerSecond;
    std::uint64_t days = seconds / 86400;
    const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
    // Days since 1601-01-01 to a civil date: 1601 starts a 400-year cycle.
    const std::uint64_t cycles = days / 146097;
    days %= 146097;
    unsigned year = 1601 + static_cast<unsigned>(cycles) * 400;
    for (;;) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const unsigned yearDays = leap ? 366 : 365;
        if (days < yearDays) {
            break;
        }
        days -= yearDays;
        ++year;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const unsigned monthDays[] = {31, leap ? 29u : 28u, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned month = 0;
    while (days >= monthDays[month]) {
        days -= monthDays[month];
        ++month;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", year, month + 1,
                  static_cast<unsigned>(days) + 1, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

}  // namespace kestrava
