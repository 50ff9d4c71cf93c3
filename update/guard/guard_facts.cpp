#include "update/guard/guard_facts.h"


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
    // Digits by hand: a printf here would bring a whole formatter into the
    // programs.
    std::string text;
    const auto put = [&text](unsigned number, int digits, const char* after) {
        std::string part(static_cast<std::size_t>(digits), '0');
        for (int i = digits - 1; i >= 0; --i, number /= 10) {
            part[static_cast<std::size_t>(i)] = static_cast<char>('0' + number % 10);
        }
        text += part;
        text += after;
    };
    put(year, 4, "-");
    put(month + 1, 2, "-");
    put(static_cast<unsigned>(days) + 1, 2, " ");
    put(secondOfDay / 3600, 2, ":");
    put(secondOfDay / 60 % 60, 2, ":");
    put(secondOfDay % 60, 2, " UTC");
    return text;
}

}  // namespace kestrava
