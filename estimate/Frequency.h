#pragma once

// How many periods of a history make a year, from the spacing of its dates.

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvora {

// Periods per year the estimation recognises by itself; any other count must be given.
inline constexpr int kDailyPeriods = 252;
inline constexpr int kWeeklyPeriods = 52;
inline constexpr int kMonthlyPeriods = 12;
inline constexpr int kYearlyPeriods = 1;

// The median spacing in days of consecutive day numbers (in either order, taken as positive).
// Expects: at least two days. Returns 0 for fewer.
double MedianSpacingDays(const std::vector<std::int64_t>& days);

// Expects: day numbers of a history in time order. Returns: 252 for a median spacing below
// 5 days (trading days, weekends and holidays skipped), 52 for 5 to 14, 12 for 20 to 45,
// 1 for 330 to 400; nothing for other spacings (quarterly, irregular) or fewer than two dates.
std::optional<int> PeriodsPerYearFromDates(const std::vector<std::int64_t>& days);

}  // namespace kelvora
