// The date arithmetic of a pause. Windows pauses updates for 35 days from
// the start date it is given, so a pause of N days starts 35 - N days
// before today. Dates are local day numbers (days since 1970-01-01 on the
// local clock). Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrava {

// The longest pause: Windows pauses 35 days from the start date.
inline constexpr std::uint32_t kMaxPauseDays = 35;

// The start date a pause of nDays (1 to 35) from today is written with.
std::int64_t PauseStartDay(std::int64_t today, std::uint32_t nDays);

// The day a pause that started on startDay ends: 35 days later, when
// updates come again.
std::int64_t PauseEndDay(std::int64_t startDay);

// Whether the pause's 35 days are over on today.
bool PauseExpired(std::int64_t startDay, std::int64_t today);

// "yyyy-mm-dd" read as a day number: four digits, two, two, with dashes,
// naming a date that exists; nullopt for anything else.
std::optional<std::int64_t> ParsePauseDate(const std::string& text);

}  // namespace kestrava
