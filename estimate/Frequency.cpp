/*
 * Guesses how many periods make a year from the median gap between consecutive day numbers. It
 * maps that gap onto one of four recognised periodicities, and gives nothing for any other
 * spacing.
 */
#include "estimate/Frequency.h"

#include <algorithm>
#include <cstdlib>

namespace kelvora {

double MedianSpacingDays(const std::vector<std::int64_t>& days) {
  if (days.size() < 2) return 0;
  std::vector<std::int64_t> spacing;
  spacing.reserve(days.size() - 1);
  for (std::size_t k = 1; k < days.size(); ++k)
    spacing.push_back(std::llabs(days[k] - days[k - 1]));
  // For an even count, nth_element leaves every gap before `middle` no larger than the one at
  // `middle`. The largest of them is therefore the lower middle value: gaps {3,1,7,4} give upper 4
  // and lower 3, so the median is 3.5.
  const std::size_t middle = spacing.size() / 2;
  std::nth_element(spacing.begin(), spacing.begin() + static_cast<std::ptrdiff_t>(middle),
                   spacing.end());
  const double upper = static_cast<double>(spacing[middle]);
  if (spacing.size() % 2 == 1) return upper;
  const double lower = static_cast<double>(
      *std::max_element(spacing.begin(), spacing.begin() + static_cast<std::ptrdiff_t>(middle)));
  return (lower + upper) / 2;
}

std::optional<int> PeriodsPerYearFromDates(const std::vector<std::int64_t>& days) {
  if (days.size() < 2) return std::nullopt;
  const double median = MedianSpacingDays(days);
  if (median <= 0) return std::nullopt;
  if (median < 5) return kDailyPeriods;
  if (median <= 14) return kWeeklyPeriods;
  // Medians of 15 to 19, 46 to 329 and above 400 fall through to nothing.
  if (median >= 20 && median <= 45) return kMonthlyPeriods;
  if (median >= 330 && median <= 400) return kYearlyPeriods;
  return std::nullopt;
}

}  // namespace kelvora
