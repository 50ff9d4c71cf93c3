#include "common/civil_time.h"

#include "common/floor_divide.h"
#include "common/text_append.h"

namespace kestrava {

namespace {

// Howard Hinnant's days-to-civil: the date of a day count from 1970-01-01.
void CivilDate(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    const FloorQuotient era = FloorDivide(days + 719468, 146097);
    const std::uint32_t doe = era.remainder;
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yoe) + era.quotient * 400 + (month <= 2 ? 1 : 0);
}

void AppendTwo(std::string& text, unsigned value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::int64_t UnixSecondsFromFileTime(std::uint64_t fileTime) {
    // Halved first, so that every FILETIME fits a signed division: the
    // lost low bit never carries past a whole second.
    constexpr std::int64_t kEpochSeconds = kUnixEpochAsFileTime / kFileTimeTicksPerSecond;
    const std::int64_t seconds =
        FloorDivide(static_cast<std::int64_t>(fileTime >> 1), kFileTimeTicksPerSecond / 2).quotient;
    return seconds - kEpochSeconds;
}

std::string CivilTimeText(std::int64_t time, char separator, bool bSeconds) {
    const FloorQuotient days = FloorDivide(time, 86400);
    const std::uint32_t secondOfDay = days.remainder;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilDate(days.quotient, year, month, day);
    std::string text;
    if (year < 0) {
        text += '-';
    }
    AppendDecimal(text, year < 0 ? 0 - static_cast<std::uint64_t>(year) : static_cast<std::uint64_t>(year));
    text += '-';
    AppendTwo(text, month);
    text += '-';
    AppendTwo(text, day);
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
