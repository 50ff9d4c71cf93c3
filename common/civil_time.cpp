/*
 * Turns second and FILETIME counts into calendar text by integer arithmetic alone, with no time
 * zone or locale. A time is first split into a day number and a second of the day, the day number
 * becomes a date, and the append helpers write its fields. Signed counts are divided by
 * FloorDivide, so times before 1970 land on the right day.
 */
#include "common/civil_time.h"

#include "common/floor_divide.h"
#include "common/text_append.h"

namespace kestrava {

namespace {

void AppendTwo(std::string& text, unsigned value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

void AppendDate(std::string& text, const CivilDate& date) {
    if (date.year < 0) {
        text += '-';
    }
    // Negated as unsigned, since the lowest 64-bit year has no positive counterpart.
    AppendDecimal(text, date.year < 0 ? 0 - static_cast<std::uint64_t>(date.year) : static_cast<std::uint64_t>(date.year));
    text += '-';
    AppendTwo(text, date.month);
    text += '-';
    AppendTwo(text, date.day);
}

}  // namespace

// Howard Hinnant's days-to-civil and civil-to-days, in eras of 400 years
// (146097 days) that start on 1 March, so that 29 February is the last day
// of its year.
CivilDate DateOfDay(std::int64_t dayNumber) {
    // 719468 days lie between 1 March of year 0 and 1970-01-01.
    const FloorQuotient era = FloorDivide(dayNumber + 719468, 146097);
    const std::uint32_t doe = era.remainder;
    // Takes out the leap days before dividing by 365. Day 0 has era 4 and doe 135080, so yoe is
    // 369, doy 306 and mp 10: 1 January 1970.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = doy - (153 * mp + 2) / 5 + 1;
    date.month = mp < 10 ? mp + 3 : mp - 9;
    date.year = static_cast<std::int64_t>(yoe) + era.quotient * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

std::int64_t DayNumber(const CivilDate& date) {
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const FloorQuotient era = FloorDivide(year, 400);
    const unsigned yoe = era.remainder;
    const unsigned mp = date.month > 2 ? date.month - 3 : date.month + 9;
    // Days before month mp, counted from March: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * mp + 2) / 5 + date.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era.quotient * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t DayOfTime(std::int64_t time) {
    return FloorDivide(time, 86400).quotient;
}

std::string CivilDateText(std::int64_t dayNumber) {
    std::string text;
    AppendDate(text, DateOfDay(dayNumber));
    return text;
}

std::int64_t UnixSecondsFromFileTime(std::uint64_t fileTime) {
    // Halved first, so that every FILETIME fits a signed division: the
    // lost low bit never carries past a whole second.
    constexpr std::int64_t kEpochSeconds = kUnixEpochAsFileTime / kFileTimeTicksPerSecond;
    const std::int64_t seconds =
        FloorDivide(static_cast<std::int64_t>(fileTime >> 1), kFileTimeTicksPerSecond / 2).quotient;
    return seconds - kEpochSeconds;
}

std::string CivilTimeText(std::int64_t time, char separator, bool bSeconds) {
    // Time -1 gives day -1 and second 86399, so 1969-12-31 23:59:59.
    const FloorQuotient days = FloorDivide(time, 86400);
    const std::uint32_t secondOfDay = days.remainder;
    std::string text;
    AppendDate(text, DateOfDay(days.quotient));
    text += separator;
    AppendTwo(text, secondOfDay / 3600);
    text += ':';
    AppendTwo(text, secondOfDay / 60 % 60);
    if (bSeconds) {
        text += ':';
        AppendTwo(text, secondOfDay % 60);
    }
    return text;
}

}  // namespace kestrava
