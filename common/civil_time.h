// Dates and times of day as text, and the FILETIME clock's units. Times are
// whole seconds since 1970-01-01 on any one clock (UTC or local). Portable:
// no Windows header.
#pragma once

#include <cstdint>
#include <string>

namespace kestrava {

// FILETIME: 100 ns units since 1601-01-01 (UTC).
inline constexpr std::uint32_t kFileTimeTicksPerSecond = 10000000;
inline constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;  // 1970-01-01

// Whole seconds since 1970-01-01 of a FILETIME, rounded down; any of the
// 2^64 values converts, in 32-bit steps.
std::int64_t UnixSecondsFromFileTime(std::uint64_t fileTime);

// "2026-12-03", then separator and "03:14" (and ":05" with seconds).
std::string CivilTimeText(std::int64_t time, char separator, bool bSeconds);

// A date of the proleptic Gregorian calendar.
struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;  // 1 to 12
    unsigned day = 1;    // 1 to 31
};

// Days since 1970-01-01 and back. DayNumber takes months 1 to 12 and days
// 1 to 31; a day past the month's end (31 April) counts on into the next.
CivilDate DateOfDay(std::int64_t dayNumber);
std::int64_t DayNumber(const CivilDate& date);

// The day a time falls on, on the time's own clock: 23:59:59 is still
// that day, midnight the next.
std::int64_t DayOfTime(std::int64_t time);

// "2026-12-03".
std::string CivilDateText(std::int64_t dayNumber);

}  // namespace kestrava
