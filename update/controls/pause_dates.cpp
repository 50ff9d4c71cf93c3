/*
 * Converts between the length of a pause, its start and its end, and reads a stored start date
 * strictly.
 */
#include "update/controls/pause_dates.h"

#include "common/civil_time.h"

namespace kestrava {

std::int64_t PauseStartDay(std::int64_t today, std::uint32_t nDays) {
    // For 7 days this is today - 28, and PauseEndDay then gives today + 7. The subtraction is
    // unsigned, so nDays must not exceed 35.
    return today - static_cast<std::int64_t>(kMaxPauseDays - nDays);
}

std::int64_t PauseEndDay(std::int64_t startDay) {
    return startDay + kMaxPauseDays;
}

bool PauseExpired(std::int64_t startDay, std::int64_t today) {
    // The end day itself already counts as expired: a start on day 100 is over on day 135.
    return today >= PauseEndDay(startDay);
}

std::optional<std::int64_t> ParsePauseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    unsigned fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            fields[f] = fields[f] * 10 + static_cast<unsigned>(text[i] - '0');
        }
    }
    if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31) {
        return std::nullopt;
    }
    // A date that does not exist (2027-02-29) comes back as another.
    const CivilDate date{fields[0], fields[1], fields[2]};
    const std::int64_t day = DayNumber(date);
    const CivilDate back = DateOfDay(day);
    // The year needs no comparison: December has 31 days, so a day that does not exist cannot roll
    // into the next year.
    if (back.month != date.month || back.day != date.day) {
        return std::nullopt;
    }
    return day;
}

}  // namespace kestrava
